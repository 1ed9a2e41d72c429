# Compiles the staged input method data with rime_deployer into a fresh output folder, its
# chatter kept in a log shown only when it fails, and lists the files it must make (EXPECT,
# separated by commas) with their sizes. Run with cmake -P, -DDEPLOYER= -DSOURCE= -DOUTPUT=
# -DSCRATCH= -DEXPECT=.
file(REMOVE_RECURSE ${OUTPUT} ${SCRATCH})
file(MAKE_DIRECTORY ${OUTPUT} ${SCRATCH})
execute_process(COMMAND ${DEPLOYER} --build ${SCRATCH} ${SOURCE} ${OUTPUT}
  RESULT_VARIABLE result OUTPUT_FILE ${SCRATCH}/deploy.log ERROR_FILE ${SCRATCH}/deploy.log)
if(NOT result EQUAL 0)
  file(READ ${SCRATCH}/deploy.log log)
  message(FATAL_ERROR "rime_deployer failed (${result}):\n${log}")
endif()
string(REPLACE "," ";" EXPECT "${EXPECT}")
# The list of files and sizes that the game checks before librime maps them.
set(list "")
foreach(name ${EXPECT})
  if(NOT EXISTS ${OUTPUT}/${name})
    message(FATAL_ERROR "rime_deployer made no ${name}; its log: ${SCRATCH}/deploy.log")
  endif()
  file(SIZE ${OUTPUT}/${name} size)
  string(APPEND list "${name} ${size}\n")
endforeach()
file(WRITE ${OUTPUT}/datafiles.txt "${list}")
