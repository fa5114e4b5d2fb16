// The window's Chinese on a machine that has only the fonts the package
// brings: the real window, offscreen, in a child whose fontconfig knows the
// faces of one Debian package alone.
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The folders holding the font files of an installed package.
QStringList fontFoldersOf(const QString& package) {
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("-L"), package});
    dpkg.waitForFinished();
    QSet<QString> folders;
    for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.endsWith(QLatin1String(".ttf")) || line.endsWith(QLatin1String(".ttc")) || line.endsWith(QLatin1String(".otf")))
            folders.insert(QFileInfo(line).absolutePath());
    return folders.values();
}

struct Probe {
    QString families;
    int characters = 0;
    QString boxes;
};

// The window started with a fontconfig that scans these folders alone (the
// system's rules still apply, as on a fresh machine).
Probe probeWith(const QStringList& fontFolders) {
    testsupport::TempDir dir;
    QString conf = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n");
    for (const QString& folder : fontFolders) conf += QStringLiteral("  <dir>%1</dir>\n").arg(folder);
    conf += QStringLiteral("  <cachedir>%1</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n")
                .arg(dir.file(QStringLiteral("cache")));
    QFile file(dir.file(QStringLiteral("fonts.conf")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(conf.toUtf8());
    file.close();
    QDir().mkpath(dir.file(QStringLiteral("settings")));

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), dir.file(QStringLiteral("fonts.conf")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(ORLIMAR_GLYPH_PROBE_PATH), {dir.file(QStringLiteral("settings"))});
    EXPECT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    Probe result;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString value = line.section(QStringLiteral(": "), 1);
        if (line.startsWith(QLatin1String("families: "))) result.families = value;
        if (line.startsWith(QLatin1String("characters: "))) result.characters = value.toInt();
        if (line.startsWith(QLatin1String("boxes: "))) result.boxes = value;
    }
    return result;
}

// Each face that satisfies the package's dependency, alone.
TEST(ChineseFont, TheFaceThePackageDependsOnDrawsEveryCaptionOfTheWindow) {
    struct Case {
        const char* package;
        bool required;  // the one the suite installs; the alternative where it is installed
    };
    for (const Case& c : {Case{ORLIMAR_CJK_FONT_PACKAGE, true}, Case{ORLIMAR_CJK_FONT_ALTERNATIVE, false}}) {
        SCOPED_TRACE(c.package);
        const QStringList folders = fontFoldersOf(QString::fromLatin1(c.package));
        if (folders.isEmpty()) {
            EXPECT_FALSE(c.required) << c.package << ", the package's font, is not installed";
            continue;
        }
        const Probe probe = probeWith(folders);
        EXPECT_FALSE(probe.families.isEmpty()) << "no Traditional Chinese family";
        EXPECT_GT(probe.characters, 20);  // the tabs, buttons and labels of the window
        EXPECT_EQ(probe.boxes, QString()) << probe.boxes.toStdString();
    }
}

// Without a Chinese face the same check sees the boxes: it is not blind.
TEST(ChineseFont, WithoutAChineseFaceTheCaptionsAreBoxes) {
    const QStringList folders = fontFoldersOf(QStringLiteral("fonts-dejavu-core"));
    if (folders.isEmpty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const Probe probe = probeWith(folders);
    EXPECT_EQ(probe.families, QString());
    EXPECT_TRUE(probe.boxes.contains(QStringLiteral("查"))) << probe.boxes.toStdString();
}

}  // namespace
