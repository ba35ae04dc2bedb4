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
file(MAKE_DIRECTORY ${OUT}/res)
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

# The manifest beside the distribution: each file of it with its size and
# SHA-256, which kvrsetup checks before it changes anything. The format is
# described above its reader (installer/PackageManifest.h).
cmake_policy(SET CMP0009 NEW)  # a link to a folder is not walked into
set(shipped_dir ${OUT}/Kivra_DistributionFiles)
file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE ${shipped_dir} ${shipped_dir}/*)
list(SORT shipped)
list(LENGTH shipped count)
set(lines "")
foreach(f ${shipped})
  if(IS_DIRECTORY ${shipped_dir}/${f} OR NOT EXISTS ${shipped_dir}/${f} OR f MATCHES "\n")
    message(FATAL_ERROR "${shipped_dir}/${f}: a manifest cannot name it")
  endif()
  file(SIZE ${shipped_dir}/${f} size)
  file(SHA256 ${shipped_dir}/${f} sum)
  string(APPEND lines "${size} ${sum} ${f}\n")
endforeach()
file(WRITE ${OUT}/Kivra_DistributionFiles.manifest "kvr package manifest 1 files ${count}\n${lines}")
