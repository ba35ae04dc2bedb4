# Lays out the installation package from a distribution directory:
#   cmake -DDIST=<distribution directory> -DOUT=<package directory> -P MakePackage.cmake
# OUT is replaced. The tests lay out their package copies with this script.
# Beside Kivra_DistributionFiles/ it writes the manifest of what that holds.
# DIST is the distribution as the build made it (build/stage), never the
# folder kvr ran from (build/dist): there kvr keeps its profile, learned
# order and lexicon, which are the builder's, not the package's.
if(NOT DIST OR NOT OUT)
  message(FATAL_ERROR "MakePackage.cmake needs -DDIST=... and -DOUT=...")
endif()
if(NOT EXISTS ${DIST}/kvr OR NOT EXISTS ${DIST}/kvrsetup)
  message(FATAL_ERROR "${DIST} holds no built kvr and kvrsetup")
endif()
set(besides kvrsetup kvrsetup.rc resource.h morvelui.ini license1.txt license2.txt)
file(REMOVE_RECURSE ${OUT})
# No res/ beside kvrsetup: it keeps its compiled resources in memory and
# writes nothing into the package.
file(MAKE_DIRECTORY ${OUT})
foreach(f ${besides})
  file(COPY ${DIST}/${f} DESTINATION ${OUT})
endforeach()
# The image generator's stamp is the build's bookkeeping, no file of kvr.
file(COPY ${DIST}/ DESTINATION ${OUT}/Kivra_DistributionFiles
     PATTERN "*blob.brc" EXCLUDE PATTERN ".resgen.stamp" EXCLUDE)
# The installer and its own files are not installed.
foreach(f kvrsetup kvrsetup.rc license1.txt license2.txt)
  file(REMOVE ${OUT}/Kivra_DistributionFiles/${f})
endforeach()

# The manifest beside the distribution: each file of the package with its
# size and SHA-256, which kvrsetup checks before it changes anything: its
# own files beside Kivra_DistributionFiles/ and every file in it. The
# package is exactly its manifest, so it can hold no link. The format is
# described above its reader (installer/PackageManifest.h).
cmake_policy(SET CMP0009 NEW)  # a link to a folder is not walked into
file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE ${OUT}
     ${OUT}/Kivra_DistributionFiles/*)
set(listed ${besides} ${shipped})
list(SORT listed)
list(LENGTH listed count)
set(lines "")
foreach(f ${listed})
  if(IS_SYMLINK ${OUT}/${f} OR IS_DIRECTORY ${OUT}/${f} OR NOT EXISTS ${OUT}/${f}
     OR f MATCHES "\n")
    message(FATAL_ERROR "${OUT}/${f}: a manifest cannot name it")
  endif()
  file(SIZE ${OUT}/${f} size)
  file(SHA256 ${OUT}/${f} sum)
  string(APPEND lines "${size} ${sum} ${f}\n")
endforeach()
file(WRITE ${OUT}/Kivra_DistributionFiles.manifest "kvr package manifest 2 files ${count}\n${lines}")
