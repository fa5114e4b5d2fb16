// The settings-file reader: names without regard to case, spaces and one pair
// of quotes dropped, comments, the first of repeated names, Big5 or UTF-8,
// and files of any size read in time proportional to their size.
#include "db/big5.h"
#include "db/ini_file.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Lookup {
    const char* section;
    const char* key;
    std::optional<QString> value;
};

TEST(IniFile, WindowsRulesForNamesValuesAndComments) {
    const db::IniFile ini = db::IniFile::parse(
        "; a comment\r\n"
        "[Quenlo]\r\n"
        "  Database = \"host/3050:d:\\data\\POS.GDB\" \r\n"
        "User_Name='SYSDBA'\r\n"
        "Password=\"half\r\n"
        ";Password=commented\r\n"
        "user_name=second\r\n"
        "[ privite ]\n"
        "COST_CTRL=1\n"
        "no equals sign\n"
        "=no name\n"
        "[QUENLO]\n"
        "RoleName=from the repeated section\n");
    const Lookup lookups[] = {
        {"quenlo", "DATABASE", QStringLiteral("host/3050:d:\\data\\POS.GDB")},
        {"Quenlo", "User_Name", QStringLiteral("SYSDBA")},  // the first of repeated keys
        {"Quenlo", "Password", QStringLiteral("\"half")},   // one quote is no pair
        {"Quenlo", "RoleName", QStringLiteral("from the repeated section")},
        {"PRIVITE", "cost_ctrl", QStringLiteral("1")},
        {"privite", "no equals sign", std::nullopt},
        {"privite", "", std::nullopt},
        {"missing", "COST_CTRL", std::nullopt},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(std::string(l.section) + " / " + l.key);
        EXPECT_EQ(ini.value(QString::fromLatin1(l.section), QString::fromLatin1(l.key)), l.value);
    }
    EXPECT_TRUE(ini.hasSection(QStringLiteral("PRIVITE")));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("missing")));
}

TEST(IniFile, TextsAreBig5UnlessTheFileStartsWithAUtf8Mark) {
    const QString name = QStringLiteral("門市");
    const db::IniFile big5 = db::IniFile::parse("[" + db::toBig5(name) + "]\nk=" + db::toBig5(name) + "\n");
    EXPECT_EQ(big5.value(name, QStringLiteral("k")), name);
    const db::IniFile utf8 = db::IniFile::parse("\xEF\xBB\xBF[" + name.toUtf8() + "]\nk=" + name.toUtf8() + "\n");
    EXPECT_EQ(utf8.value(name, QStringLiteral("k")), name);
}

// A hostile file of very many sections: each section is found by name, not
// by a comparison with every earlier one (50 000 sections took 9 s so).
TEST(IniFile, FileOfManySectionsIsReadWhole) {
    constexpr int kSections = 200000;
    QByteArray bytes;
    for (int i = 0; i < kSections; ++i) bytes += "[s" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    bytes += "[S0]\nk=repeated\nlate=added to the first\n";
    const db::IniFile ini = db::IniFile::parse(bytes);
    EXPECT_EQ(ini.value(QStringLiteral("s0"), QStringLiteral("k")), QStringLiteral("0"));
    EXPECT_EQ(ini.value(QStringLiteral("s0"), QStringLiteral("late")), QStringLiteral("added to the first"));
    EXPECT_EQ(ini.value(QStringLiteral("S199999"), QStringLiteral("K")), QStringLiteral("199999"));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("s200000")));
}

}  // namespace
