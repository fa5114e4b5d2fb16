// Halvern.ini as Windows editors save it: Big5 (the ANSI code page), or
// Unicode with a byte order mark. Cost control reads the same from each.
#include "settings/settings.h"
#include "window_fixture.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

const QString kIni = QStringLiteral("[privite]\r\nCOST_CTRL=1\r\n");

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

struct Encoding {
    const char* name;
    QByteArray bytes;
};

class SettingsFileEncoding : public ::testing::TestWithParam<Encoding> {};

TEST_P(SettingsFileEncoding, GivesTheCostControlFlagOfTheBig5File) {
    WindowFixture f;
    f.settings.writeFile(settings::kSettingsFile, GetParam().bytes);
    EXPECT_EQ(settings::readCostControl(f.settings.path()), 1);
    EXPECT_EQ(settings::readFlags(f.settings.path()).costControl, 1);
    ui::FormOrlimar& w = f.open();
    w.show();
    EXPECT_EQ(w.flags().costControl, 1);
    EXPECT_FALSE(w.TabSheet5->isEnabled());  // the summary's tab, as with the Big5 file
    EXPECT_TRUE(f.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Startup, SettingsFileEncoding,
    ::testing::Values(Encoding{"Big5", kIni.toLatin1()},
                      Encoding{"Utf8WithBom", QByteArray("\xEF\xBB\xBF") + kIni.toUtf8()},
                      Encoding{"Utf16LeWithBom", utf16(kIni, false)},
                      Encoding{"Utf16BeWithBom", utf16(kIni, true)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
