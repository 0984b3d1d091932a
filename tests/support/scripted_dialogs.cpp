/*
 * Stands in for real dialogs: choosers consume a queue of prepared answers, while boxes, busy
 * changes and breaths are appended to public vectors in call order. The three box methods differ
 * only in the kind they hand to record().
 */
#include "support/scripted_dialogs.h"

namespace quillfen::testing {

ScriptedDialogs::ScriptedDialogs(std::vector<std::optional<std::filesystem::path>> answers)
    : answers_(answers.begin(), answers.end())
{
}

std::optional<std::filesystem::path> ScriptedDialogs::choose_folder(
    std::string_view title, const std::filesystem::path& start_folder)
{
    // Recorded before the answer is looked up, so a chooser that ends in a cancel counts too.
    chooser_titles.emplace_back(title);
    chooser_start_folders.push_back(start_folder);
    if (answers_.empty()) {
        return std::nullopt;
    }
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::information(std::string_view title, std::string_view text)
{
    record(RecordedBox::Kind::information, title, text);
}

void ScriptedDialogs::warning(std::string_view title, std::string_view text)
{
    record(RecordedBox::Kind::warning, title, text);
}

void ScriptedDialogs::error(std::string_view title, std::string_view text)
{
    record(RecordedBox::Kind::error, title, text);
}

void ScriptedDialogs::set_busy(bool busy)
{
    busy_changes.push_back(busy);
}

void ScriptedDialogs::breathe()
{
    // Stored first, so at_breath already finds this breath in the vector.
    breaths.push_back(std::chrono::steady_clock::now());
    if (at_breath) {
        at_breath();
    }
}

void ScriptedDialogs::record(RecordedBox::Kind kind, std::string_view title, std::string_view text)
{
    boxes.push_back({kind, std::string(title), std::string(text)});
}

void PrintTo(const RecordedBox& box, std::ostream* out)
{
    // Indexed by the enum's value, so the order must match RecordedBox::Kind.
    static constexpr const char* kinds[] = {"information", "warning", "error"};
    *out << kinds[static_cast<int>(box.kind)] << " \"" << box.title << "\": \"" << box.text << '"';
}

}  // namespace quillfen::testing
