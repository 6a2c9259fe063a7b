#include "settings/StepRecords.h"

#include "settings/SettingsKeys.h"

namespace tapwell {
namespace {

// The six number columns: section and field, in the order they are written.
struct NumberColumn {
    std::string_view section;
    std::string Step::*field;
};
constexpr NumberColumn kNumberColumns[] = {
    {keys::kStepXSection, &Step::x},           {keys::kStepYSection, &Step::y},
    {keys::kStepMinutesSection, &Step::minutes}, {keys::kStepSecondsSection, &Step::seconds},
    {keys::kStepClicksSection, &Step::clicks}, {keys::kStepLoopsSection, &Step::loops},
};

struct JobField {
    std::string_view key;
    std::string SingleClickJob::*field;
};
constexpr JobField kJobFields[] = {
    {keys::kJobXKey, &SingleClickJob::x},           {keys::kJobYKey, &SingleClickJob::y},
    {keys::kJobMinutesKey, &SingleClickJob::minutes}, {keys::kJobSecondsKey, &SingleClickJob::seconds},
    {keys::kJobClicksKey, &SingleClickJob::clicks},
};

}  // namespace

void SaveStepTable(ProfileFile& file, const StepTable& table) {
    for (int i = 0; i < table.LoopRows(); ++i) {
        const Step& step = table.Row(i);
        std::string key = RowKey(i);
        for (const NumberColumn& column : kNumberColumns) file.Set(column.section, key, step.*column.field);
        file.Set(keys::kStepButtonSection, key, step.button == ClickButton::Left ? "0" : "1");
        file.Set(keys::kStepTypingSection, key, step.typing ? "1" : "0");
    }
}

WriteResult SaveStepTable(SettingsStore& store, const StepTable& table) {
    return store.Update([&](ProfileFile& file) { SaveStepTable(file, table); });
}

void LoadStepTable(const ProfileFile& file, StepTable& table) {
    for (int i = 0; i < table.LoopRows(); ++i) {
        Step& step = table.Row(i);
        std::string key = RowKey(i);
        for (const NumberColumn& column : kNumberColumns) step.*column.field = file.Read(column.section, key);
    }
}

void LoadStepTable(const SettingsStore& store, StepTable& table) { LoadStepTable(store.Snapshot(), table); }

void SaveStepTexts(ProfileFile& file, const StepTable& table) {
    for (int i = 0; i < table.LoopRows(); ++i) file.Set(keys::kStepTextSection, RowKey(i), table.Row(i).textToType);
}

WriteResult SaveStepTexts(SettingsStore& store, const StepTable& table) {
    return store.Update([&](ProfileFile& file) { SaveStepTexts(file, table); });
}

void LoadStepChoices(const ProfileFile& file, StepTable& table) {
    for (int i = 0; i < table.LoopRows(); ++i) {
        Step& step = table.Row(i);
        std::string key = RowKey(i);
        step.textToType = file.Read(keys::kStepTextSection, key);
        step.button = file.Read(keys::kStepButtonSection, key) == "1" ? ClickButton::Right : ClickButton::Left;
        step.typing = file.Read(keys::kStepTypingSection, key) == "1";
    }
}

void SaveSingleClickJob(ProfileFile& file, const SingleClickJob& job) {
    for (const JobField& f : kJobFields) file.Set(keys::kJobSection, f.key, job.*f.field);
}

WriteResult SaveSingleClickJob(SettingsStore& store, const SingleClickJob& job) {
    return store.Update([&](ProfileFile& file) { SaveSingleClickJob(file, job); });
}

void LoadSingleClickJob(const ProfileFile& file, SingleClickJob& job) {
    for (const JobField& f : kJobFields) job.*f.field = file.Read(keys::kJobSection, f.key);
}

void LoadSingleClickJob(const SettingsStore& store, SingleClickJob& job) {
    LoadSingleClickJob(store.Snapshot(), job);
}

WriteResult SaveOnTopState(SettingsStore& store, bool onTop) {
    return store.WriteSetting(keys::kFormSection, keys::kOnTopKey, onTop ? "1" : "0");
}

std::string LoadOnTopState(const SettingsStore& store) {
    return store.ReadSetting(keys::kFormSection, keys::kOnTopKey);
}

}  // namespace tapwell
