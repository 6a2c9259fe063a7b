/*
 * Copies step rows, the single-click job and the on-top switch between their structs and a
 * ProfileFile. Three constant tables pair a section or key with a pointer to a struct member, and
 * the save and load loops walk the same tables, so both directions agree on names and fields. The
 * overloads that take a SettingsStore wrap the others: saves run inside store.Update, loads read
 * from store.Current(). The step loops cover table.LoopRows() rows and never resize the table, so
 * its step count and rows must be set before a load.
 */
#include "settings/StepRecords.h"

#include <string>
#include <vector>

#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

// The six number columns: section and field, in the order they are written.
// `name` is what a value left out of a save is called in the message.
struct NumberColumn {
    std::string_view section;
    std::string Step::*field;
    std::string_view name;
};
// An entry added here is both saved by SaveStepTable and loaded by LoadStepTable; the array's
// order is the order of writing.
constexpr NumberColumn kNumberColumns[] = {
    {keys::kStepXSection, &Step::x, "X"},
    {keys::kStepYSection, &Step::y, "Y"},
    {keys::kStepMinutesSection, &Step::minutes, "minutes"},
    {keys::kStepSecondsSection, &Step::seconds, "seconds"},
    {keys::kStepClicksSection, &Step::clicks, "clicks"},
    {keys::kStepLoopsSection, &Step::loops, "loop count"},
};

struct JobField {
    std::string_view key;
    std::string SingleClickJob::*field;
    std::string_view name;
};
// Here the first member is a key inside the one section kJobSection, where the step columns have a
// section for each field and a key for each row.
constexpr JobField kJobFields[] = {
    {keys::kJobXKey, &SingleClickJob::x, "X"},
    {keys::kJobYKey, &SingleClickJob::y, "Y"},
    {keys::kJobMinutesKey, &SingleClickJob::minutes, "minutes"},
    {keys::kJobSecondsKey, &SingleClickJob::seconds, "seconds"},
    {keys::kJobClicksKey, &SingleClickJob::clicks, "clicks"},
};

// The fields of a step's screen condition, in the order they are written.
struct ConditionColumn {
    std::string_view section;
    std::string StepCondition::*field;
    std::string_view name;
};
// Serves steps and the single-click job alike. For a step, `section` is a section whose keys are
// row numbers; for the job the same text is used as a key inside kJobSection. A new entry
// therefore reaches the saves and loads of both.
constexpr ConditionColumn kConditionColumns[] = {
    {keys::kWaitForSection, &StepCondition::kind, "wait for"},
    {keys::kWaitXSection, &StepCondition::x, "wait X"},
    {keys::kWaitYSection, &StepCondition::y, "wait Y"},
    {keys::kWaitColourSection, &StepCondition::colour, "wait colour"},
    {keys::kWaitToleranceSection, &StepCondition::tolerance, "wait tolerance"},
    {keys::kWaitPictureSection, &StepCondition::picture, "wait picture"},
    {keys::kWaitLeftSection, &StepCondition::left, "wait region left"},
    {keys::kWaitTopSection, &StepCondition::top, "wait region top"},
    {keys::kWaitWidthSection, &StepCondition::width, "wait region width"},
    {keys::kWaitHeightSection, &StepCondition::height, "wait region height"},
    {keys::kWaitThresholdSection, &StepCondition::threshold, "wait threshold"},
    {keys::kWaitOffsetXSection, &StepCondition::offsetX, "wait offset X"},
    {keys::kWaitOffsetYSection, &StepCondition::offsetY, "wait offset Y"},
    {keys::kWaitClickAtSection, &StepCondition::clickAt, "wait click at"},
    {keys::kWaitTimeoutSection, &StepCondition::timeout, "wait time-out"},
    {keys::kWaitOnTimeoutSection, &StepCondition::onTimeout, "wait on time-out"},
    {keys::kWaitRateSection, &StepCondition::rate, "wait rate"},
};

// "step 3, text to type": the step as the user numbers it.
std::string StepValueName(int row, std::string_view field) {
    // Rows count from 0 and the user's steps from 1, so row 2 is named "step 3".
    return "step " + std::to_string(row + 1) + ", " + std::string(field);
}

// Builds the keys "0" to rows - 1 once per save or load, so the column loops reuse them instead of
// formatting the same number again for each column.
std::vector<std::string> RowKeys(int rows) {
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) result.push_back(RowKey(i));
    return result;
}

}  // namespace

// The loops below go column by column: the file that results is the same as
// row by row (each section gets its rows in index order), and each section is
// then walked in order, which keeps a table of 32768 rows fast.
void SaveStepTable(ProfileFile& file, const StepTable& table) {
    // Rows past the step count are not visited: with 5 rows and a count of "3", rows 3 and 4 are
    // not written, and keys the file already has for them stay as they are.
    const int rows = table.LoopRows();
    std::vector<std::string> rowKeys = RowKeys(rows);
    for (const NumberColumn& column : kNumberColumns) {
        for (int i = 0; i < rows; ++i) {
            // The value is the user's own text, so it may be one the file cannot hold; the name
            // passed along identifies it if it is left out.
            file.SetOrSkip(column.section, rowKeys[i], table.Row(i).*column.field, StepValueName(i, column.name));
        }
    }
    for (int i = 0; i < rows; ++i) {
        // Plain Set is enough here and for the typing switch, since the value is one of two fixed
        // digits and not typed text.
        file.Set(keys::kStepButtonSection, rowKeys[i], table.Row(i).button == ClickButton::Left ? "0" : "1");
    }
    for (int i = 0; i < rows; ++i) file.Set(keys::kStepTypingSection, rowKeys[i], table.Row(i).typing ? "1" : "0");
    // A condition's keys are written for the rows that have one, and over
    // keys already there (a condition removed is written empty): a file
    // whose steps wait for nothing gets none of them.
    for (const ConditionColumn& column : kConditionColumns) {
        // Looked up before this column writes anything. If the section is absent at this point, no
        // row can have an old key in it, so the per-row Get is skipped. The answer stays right
        // even after the first write creates the section, because each row is visited once.
        const bool inFile = file.HasSection(column.section);
        for (int i = 0; i < rows; ++i) {
            const std::string& value = table.Row(i).wait.*column.field;
            // What counts is whether the key exists, not what it holds. An empty value for row 4
            // is skipped if key "4" is missing, and written as empty if it is there, which
            // overwrites the old condition.
            if (value.empty() && (!inFile || !file.Get(column.section, rowKeys[i]))) continue;
            file.SetOrSkip(column.section, rowKeys[i], value, StepValueName(i, column.name));
        }
    }
}

WriteResult SaveStepTable(SettingsStore& store, const StepTable& table) {
    return store.Update([&](ProfileFile& file) { SaveStepTable(file, table); });
}

// Differs from SaveStepTable in removing the key of an empty field instead of writing it empty. No
// table is involved, so the row is not checked against a step count.
void SaveStepCondition(ProfileFile& file, int row, const StepCondition& condition) {
    const std::string key = RowKey(row);
    for (const ConditionColumn& column : kConditionColumns) {
        const std::string& value = condition.*column.field;
        if (value.empty()) {
            file.Remove(column.section, key);
        } else {
            file.SetOrSkip(column.section, key, value, StepValueName(row, column.name));
        }
    }
}

WriteResult SaveStepCondition(SettingsStore& store, int row, const StepCondition& condition) {
    return store.Update([&](ProfileFile& file) { SaveStepCondition(file, row, condition); });
}

// Fills just the number fields; LoadStepChoices fills the rest, so restoring a whole row takes
// both calls. Rows past the step count keep what they had.
void LoadStepTable(const ProfileFile& file, StepTable& table) {
    const int rows = table.LoopRows();
    std::vector<std::string> rowKeys = RowKeys(rows);
    for (const NumberColumn& column : kNumberColumns) {
        for (int i = 0; i < rows; ++i) table.Row(i).*column.field = file.Read(column.section, rowKeys[i]);
    }
}

void LoadStepTable(const SettingsStore& store, StepTable& table) { LoadStepTable(*store.Current(), table); }

// SaveStepTable leaves textToType out, so saving a complete table takes this call as well.
void SaveStepTexts(ProfileFile& file, const StepTable& table) {
    const int rows = table.LoopRows();
    std::vector<std::string> rowKeys = RowKeys(rows);
    for (int i = 0; i < rows; ++i) {
        file.SetOrSkip(keys::kStepTextSection, rowKeys[i], table.Row(i).textToType, StepValueName(i, "text to type"));
    }
}

WriteResult SaveStepTexts(SettingsStore& store, const StepTable& table) {
    return store.Update([&](ProfileFile& file) { SaveStepTexts(file, table); });
}

void LoadStepChoices(const ProfileFile& file, StepTable& table) {
    const int rows = table.LoopRows();
    std::vector<std::string> rowKeys = RowKeys(rows);
    for (int i = 0; i < rows; ++i) table.Row(i).textToType = file.Read(keys::kStepTextSection, rowKeys[i]);
    for (int i = 0; i < rows; ++i) {
        // Compares with the exact text "1", so a missing key or a damaged value falls back to
        // Left; the typing switch below falls back to off in the same way.
        table.Row(i).button =
            file.Read(keys::kStepButtonSection, rowKeys[i]) == "1" ? ClickButton::Right : ClickButton::Left;
    }
    for (int i = 0; i < rows; ++i) table.Row(i).typing = file.Read(keys::kStepTypingSection, rowKeys[i]) == "1";
    for (const ConditionColumn& column : kConditionColumns) {
        // When the whole section is absent the field is emptied without a lookup per row. It is
        // still assigned, so that a condition from an earlier load does not linger in the table.
        const bool inFile = file.HasSection(column.section);
        for (int i = 0; i < rows; ++i)
            table.Row(i).wait.*column.field = inFile ? file.Read(column.section, rowKeys[i]) : "";
    }
}

void SaveSingleClickJob(ProfileFile& file, const SingleClickJob& job) {
    for (const JobField& f : kJobFields) {
        file.SetOrSkip(keys::kJobSection, f.key, job.*f.field, "single click, " + std::string(f.name));
    }
    for (const ConditionColumn& column : kConditionColumns) {
        const std::string& value = job.wait.*column.field;
        // Same rule as for the steps: an empty field is written only over a key that is already
        // there, so a job that never had a condition adds no such keys.
        if (value.empty() && !file.Get(keys::kJobSection, column.section)) continue;
        file.SetOrSkip(keys::kJobSection, column.section, value, "single click, " + std::string(column.name));
    }
}

WriteResult SaveSingleClickJob(SettingsStore& store, const SingleClickJob& job) {
    return store.Update([&](ProfileFile& file) { SaveSingleClickJob(file, job); });
}

void LoadSingleClickJob(const ProfileFile& file, SingleClickJob& job) {
    for (const JobField& f : kJobFields) job.*f.field = file.Read(keys::kJobSection, f.key);
    for (const ConditionColumn& column : kConditionColumns) {
        job.wait.*column.field = file.Read(keys::kJobSection, column.section);
    }
}

void LoadSingleClickJob(const SettingsStore& store, SingleClickJob& job) { LoadSingleClickJob(*store.Current(), job); }

void SaveOnTopState(ProfileFile& file, bool onTop) { file.Set(keys::kFormSection, keys::kOnTopKey, onTop ? "1" : "0"); }

WriteResult SaveOnTopState(SettingsStore& store, bool onTop) {
    return store.Update([onTop](ProfileFile& file) { SaveOnTopState(file, onTop); });
}

std::string LoadOnTopState(const ProfileFile& file) { return file.Read(keys::kFormSection, keys::kOnTopKey); }

std::string LoadOnTopState(const SettingsStore& store) { return LoadOnTopState(*store.Current()); }

}  // namespace tapwell
