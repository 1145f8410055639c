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
# The runtime's own tests that show the stand-in's side of a row, by row:
# - the sheet's OK: MessageBoxOverTheSheet, OkAppliesCreatedPagesInOrder;
# - ListSelectString: ListSelection;
# - an up-down's range high to low, a number with blanks, reading its position:
#   PositionRangeTextAndArrows;
# - an edit field's text in the template, a range never set: CreatesControlsFromTheTemplate...;
# - a message box with an OK button only, ended by a quit: QuitSendsTheCloseRequestFirst,
#   QuitEndsEveryLoop;
# - a window whose procedure refuses its creation: CreationRefusedDestroysTheWindow.
set(ui_runtime_tests_stand_in_only
  "SheetTest.MessageBoxOverTheSheet"
  "SheetTest.OkAppliesCreatedPagesInOrder"
  "DialogTest.ListSelection"
  "UpDownTest.PositionRangeTextAndArrows"
  "DialogTest.CreatesControlsFromTheTemplateAndEndsWithEndDialog"
  "DialogTest.QuitSendsTheCloseRequestFirst"
  "WindowTest.CreationRefusedDestroysTheWindow"
  "SheetTest.QuitEndsEveryLoop"
)
