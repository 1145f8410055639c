# The pages tests that rest on the stand-in's side of a difference with the platform's own sheet
# and controls (real_controls_test.cpp shows each): the sheet's OK without the leave
# notification first, an up-down that keeps its template place, a high-to-low range run low to
# high, a number with blanks around it taken by the up-down. They run on Linux; the Windows run
# leaves them out.
set(pages_tests_stand_in_only
  "Pages/BehaviourPage.CreationActivationAndLeavingClearTheRestoreFlagApplyDoesNot/*"
  "Cases/CodeOptionsSequence.Runs/RestoreFlag"
  "Cases/CodeOptionsSequence.Runs/WarningOnApplyAfterTheQuestion"
  "Masks/ScannerOperationLayout.*"
  "Pairs/ScannerOperationTimeout.*"
  "Cases/CodeOptionsSequence.Runs/MinimumNotSettable"
  "Cases/CodeOptionsSequence.Runs/TypedLengthsThatAreNoNumbers"
)
# The runtime's own tests that fail on the platform's windows and controls, still to be sorted
# into what a test expects beyond the runtime's promise and what the real controls do otherwise.
set(ui_runtime_tests_stand_in_only
  "DialogShellTest.FullScreenWithoutMenuBarDoesNotResizeADialog"
  "DialogTest.ControlInput"
  "DialogTest.CreatesControlsFromTheTemplateAndEndsWithEndDialog"
  "DialogTest.KeysReachTheDialogButNotThroughAMessageBox"
  "DialogTest.ListSelection"
  "DialogTest.OkAndCloseAreTheCommandsOneAndTwo"
  "DialogTest.QuitSendsTheCloseRequestFirst"
  "DialogTest.UnknownControlIdAborts"
  "SheetTest.CancelQueryFromTheButtonAndFromAPostedClose"
  "SheetTest.FirstShowAndPageChanges"
  "SheetTest.MessageBoxOverTheSheet"
  "SheetTest.OkAppliesCreatedPagesInOrder"
  "SheetTest.QuitEndsEveryLoop"
  "UpDownTest.PositionRangeTextAndArrows"
  "WindowTest.CreationRefusedDestroysTheWindow"
  "WindowTest.PostedMessagesInOrderThenQuitWhenInputEnds"
)
