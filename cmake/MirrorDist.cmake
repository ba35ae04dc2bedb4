# Mirrors the distribution the build made into the folder kvr runs from:
#   cmake -DFROM=<stage> -DTO=<run folder> -DTMP=<scratch folder> -P MirrorDist.cmake
# A file goes over when the run folder lacks it or when the build made it
# anew since (the stage's copy is the newer). A file kvr rewrote in the run
# folder after the build made it (its lexicon, learned there) is newer and
# stays, as do the files kvr made there itself (its profile, learned order):
# a rebuild keeps what the user taught kvr unless the build made the file
# anew. Each file is copied beside its place and renamed over it, so a
# program running from the run folder is never written into.
if(NOT FROM OR NOT TO OR NOT TMP)
  message(FATAL_ERROR "MirrorDist.cmake needs -DFROM=... -DTO=... and -DTMP=...")
endif()
file(GLOB_RECURSE made RELATIVE ${FROM} LIST_DIRECTORIES false ${FROM}/*)
file(REMOVE_RECURSE ${TMP})
foreach(f ${made})
  # Whole seconds: a copy keeps the stage's time to the second only, and is
  # not copied again.
  if(EXISTS ${TO}/${f})
    file(TIMESTAMP ${FROM}/${f} madeAt "%s" UTC)
    file(TIMESTAMP ${TO}/${f} runAt "%s" UTC)
    if(NOT madeAt GREATER runAt)
      continue()
    endif()
  endif()
  get_filename_component(sub ${f} DIRECTORY)
  get_filename_component(name ${f} NAME)
  file(MAKE_DIRECTORY ${TO}/${sub} ${TMP})
  file(COPY ${FROM}/${f} DESTINATION ${TMP})
  file(RENAME ${TMP}/${name} ${TO}/${f})
endforeach()
file(REMOVE_RECURSE ${TMP})
