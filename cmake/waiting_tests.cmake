# Read by ctest once the tests of vortanex_tests are listed: each takes one of
# the processors of processors.json (cmake/tests.cmake), but for the tests
# below, which spend their time waiting on timers and on other processes (a
# terminal's answer, a signal's delivery, a pause), label "waits".
set(vortanex_waiting_tests
  BinaryWriteFaults.ASignalWhileTheTargetIsWrittenLeavesNoPartFile
  TerminalNames.NoControlByteOfANameReachesTheTerminal
  TerminalSignals.AMessageToAClosedPipeDoesNotEndTheProgram
  TerminalSignals.ASignalIgnoredAtStartStaysIgnored
  TerminalSignals.EachSignalAtEachWait
  TerminalSignals.EveryEndingSignalGivesTheTerminalBack
  TmuxChild.ATmuxThatGivesNoAnswerOrLiesInTheCurrentFolderIsNotWaitedForOrRun
  TmuxChild.AnAnswerIsReadFromTheFirstTmuxOnAnAbsoluteEntryOfPath
  TmuxChild.TmuxStartsWithTheSignalsOfAFreshProcess)
foreach(test IN LISTS vortanex_tests_TESTS)
  list(FIND vortanex_waiting_tests "${test}" waiting)
  if(waiting EQUAL -1)
    set_tests_properties("${test}" PROPERTIES RESOURCE_GROUPS processors:1)
  else()
    set_tests_properties("${test}" PROPERTIES LABELS waits)
  endif()
endforeach()
