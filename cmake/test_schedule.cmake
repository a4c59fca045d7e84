# Read by ctest once the tests of vortanex_tests are listed. Each takes one of
# the processors of processors.json (cmake/tests.cmake), but for those that
# spend their time waiting on timers and on other processes (a terminal's
# answer, a signal's delivery, a pause), label "waits". The longest have a
# COST, their seconds on two processors, so that ctest starts them first in a
# build folder where it has timed nothing yet.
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
foreach(cost
    TerminalSignals.EachSignalAtEachWait=9
    TmuxChild.ATmuxThatGivesNoAnswerOrLiesInTheCurrentFolderIsNotWaitedForOrRun=9
    TmuxChild.AnAnswerIsReadFromTheFirstTmuxOnAnAbsoluteEntryOfPath=8
    TerminalSignals.EveryEndingSignalGivesTheTerminalBack=7
    TargetKills.ASigkillAtEachSystemCallOfAWriteLosesNoOlderTarget=6
    BatchMode.AKillMidBatchLeavesEachTargetWholeOrAbsentAndSkipDoneResumes=4
    BinaryWriteFaults.ASignalWhileTheTargetIsWrittenLeavesNoPartFile=3
    TerminalNames.NoControlByteOfANameReachesTheTerminal=3
    TmuxChild.TmuxStartsWithTheSignalsOfAFreshProcess=2)
  string(REPLACE "=" ";" cost "${cost}")
  list(GET cost 0 test)
  list(GET cost 1 seconds)
  set_tests_properties("${test}" PROPERTIES COST ${seconds})
endforeach()
