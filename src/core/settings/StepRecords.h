#pragma once

#include <string>

#include "common/FileIo.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"
#include "settings/SingleClickJob.h"
#include "settings/StepTable.h"

namespace tapwell {

// The record routines: moving the step table, the single-click job and the ON
// TOP switch between the program and the settings file. The loops run over
// rows 0 .. step count - 1. Each store routine is one read and one write of the
// file, however many rows the table has. A value the file cannot hold is left
// out and named ("step 3, text to type"); the rest is written all the same.

// Per row, in this order: X, Y, MIN, SEC, #, L, then RLClick ("0" Left, "1"
// Right) and TextSendEnabled ("1" typing, "0" not); then the screen
// condition's sections (WaitFor ...) for the rows that have one or had one.
void SaveStepTable(ProfileFile& file, const StepTable& table);
WriteResult SaveStepTable(SettingsStore& store, const StepTable& table);

// One row's screen condition, as its editor changes it: the fields that are
// not empty are written, and the row's key of every other field is removed,
// so a row without a condition keeps none of them. Other rows are left alone.
void SaveStepCondition(ProfileFile& file, int row, const StepCondition& condition);
WriteResult SaveStepCondition(SettingsStore& store, int row, const StepCondition& condition);

// The six number fields of every row; a missing key empties the field. The
// button, typing switch and text are left alone.
void LoadStepTable(const ProfileFile& file, StepTable& table);
void LoadStepTable(const SettingsStore& store, StepTable& table);

// The text to type of every row, under "TextType".
void SaveStepTexts(ProfileFile& file, const StepTable& table);
WriteResult SaveStepTexts(SettingsStore& store, const StepTable& table);

// The button, typing switch, text to type and screen condition of every row,
// as start-up restores them: "RLClick" "1" is Right and anything else Left;
// "TextSendEnabled" "1" is typing on and anything else off; the condition's
// texts as stored, however damaged (the run says what it cannot use).
void LoadStepChoices(const ProfileFile& file, StepTable& table);

// Section "Time": X, Y, MIN, SEC, #, in that order; then the job's screen
// condition under keys named as the steps' sections (WaitFor ...), when it
// has one or had one.
void SaveSingleClickJob(ProfileFile& file, const SingleClickJob& job);
WriteResult SaveSingleClickJob(SettingsStore& store, const SingleClickJob& job);
void LoadSingleClickJob(const ProfileFile& file, SingleClickJob& job);
void LoadSingleClickJob(const SettingsStore& store, SingleClickJob& job);

// "FORM"/"Action": "1" on top, "0" not. Loading gives the stored text as it
// stands; start-up acts only on "0" and "1".
void SaveOnTopState(ProfileFile& file, bool onTop);
WriteResult SaveOnTopState(SettingsStore& store, bool onTop);
std::string LoadOnTopState(const ProfileFile& file);
std::string LoadOnTopState(const SettingsStore& store);

}  // namespace tapwell
