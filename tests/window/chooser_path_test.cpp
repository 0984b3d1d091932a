// The chooser's answer as the path the core works on: native separators on
// Windows, where Qt answers with '/', and every character kept everywhere.

#include "window/chooser_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillfen {
namespace {

namespace fs = std::filesystem;

struct ChooserCase {
    const char* text;
    fs::path::string_type native;
};

TEST(ChooserPath, IsTheNativePathOfTheChoosersText)
{
    const ChooserCase cases[] = {
#ifdef _WIN32
        {"C:/Users/Ana/Bilder", L"C:\\Users\\Ana\\Bilder"},
        {"//server/share/Fotos", L"\\\\server\\share\\Fotos"},
        {"C:\\Users\\Ana", L"C:\\Users\\Ana"},
        {"D:/Ausgabe \u00e9/\u6587\u4ef6", L"D:\\Ausgabe \u00e9\\\u6587\u4ef6"},
        // Windows' own parsing would drop the dot and the space.
        {"C:/Users/Ana/in.", L"C:\\Users\\Ana\\in."},
        {"C:/Users/Ana/sub ", L"C:\\Users\\Ana\\sub "},
#else
        {"/home/ana/Bilder", "/home/ana/Bilder"},
        // A backslash is an ordinary character in a POSIX name.
        {"/home/ana/a\\b", "/home/ana/a\\b"},
        {"/home/ana/Ausgabe \u00e9/\u6587\u4ef6", "/home/ana/Ausgabe \u00e9/\u6587\u4ef6"},
#endif
    };
    for (const ChooserCase& each : cases) {
        SCOPED_TRACE(each.text);
        const fs::path path = path_from_chooser_text(QString::fromUtf8(each.text));
        EXPECT_EQ(path.native(), each.native);
        // Names joined on by the core keep one kind of separator.
        const fs::path joined = path / "b.txt.enc";
        EXPECT_EQ(joined.native(), each.native + fs::path("/b.txt.enc").make_preferred().native());
    }
}

#ifdef _WIN32
TEST(ChooserPath, ARelativeAnswerIsJoinedToTheCurrentFolderAsWritten)
{
    EXPECT_EQ(path_from_chooser_text(QStringLiteral("in./sub ")).native(),
              fs::current_path().native() + L"\\in.\\sub ");
}
#endif

}  // namespace
}  // namespace quillfen
