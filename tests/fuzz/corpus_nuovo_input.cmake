# An input added to a corpus after the build is replayed by the next ctest run, without a build.
# A test folder of its own lists a corpus of its own through corpus_tests.cmake, replayed by the
# ini harness's program: ctest lists the corpus's one input; two inputs join it; the next run lists
# and runs all three, and the empty one fails with its name, as the replay refuses an empty input,
# which shows that its test did read it.
#   cmake -DCTEST=ctest -DPROGRAM=test_corpus_ini -DLISTING=corpus_tests.cmake -DWORK=folder -P corpus_nuovo_input.cmake
foreach(v CTEST PROGRAM LISTING WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "corpus_nuovo_input: ${v} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")
file(WRITE "${WORK}/corpus/primo" "[Sezione]\nChiave=1\n")
file(WRITE "${WORK}/CTestTestfile.cmake" "set(corpus_harness ini)
set(corpus_folder [==[${WORK}/corpus]==])
set(corpus_program [==[${PROGRAM}]==])
set(corpus_timeout 60)
set(corpus_working_dir [==[${WORK}]==])
include([==[${LISTING}]==])
")

function(ctest_run out)
  execute_process(COMMAND "${CTEST}" --output-on-failure ${ARGN} WORKING_DIRECTORY "${WORK}"
                  OUTPUT_VARIABLE text ERROR_VARIABLE text RESULT_VARIABLE rc)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
function(expect text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "corpus_nuovo_input: ${what}\n--- ctest said:\n${text}")
  endif()
endfunction()

ctest_run(listed -N)
expect("${listed}" "Total Tests: 1\n" "the corpus of one input is not listed as one test")
expect("${listed}" "ini/Corpus\\.RunsClean/primo" "the input is not listed by its name")

file(WRITE "${WORK}/corpus/nuovo-input" "[Altra]\nVoce=2\n")
file(WRITE "${WORK}/corpus/vuoto" "")
ctest_run(ran)
expect("${ran}" "tests failed out of 3\n" "the inputs added are not listed by the next run")
expect("${ran}" "ini/Corpus\\.RunsClean/nuovo_input [.]* +Passed" "the input added did not run clean")
expect("${ran}" "ini/Corpus\\.RunsClean/vuoto [.]*\\*\\*\\*Failed" "the empty input added did not fail")
expect("${ran}" "corpus/vuoto is missing or empty" "the empty input's test did not read it")
expect("${ran}" "ini/Corpus\\.RunsClean/primo [.]* +Passed" "the first input did not run clean")
file(REMOVE_RECURSE "${WORK}")
