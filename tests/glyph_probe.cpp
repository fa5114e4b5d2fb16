// The real window, offscreen, that says whether its Chinese would draw:
// for tests that start it with a restricted set of fonts.
// Usage: glyph_probe SETTINGS_DIR
// Prints the Traditional Chinese families the font database knows, how many
// distinct characters the window's captions hold beyond ASCII, and those of
// them that would be drawn as the missing-glyph box in the widget's font
// (after the font's fallback faces).
#include "ui/form_orlimar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <QTextStream>

namespace {

// Glyph 0 is the font's .notdef, the box; a character no face of the
// fallback chain holds ends there too.
bool drawsAsBox(const QString& character, const QFont& font) {
    QTextLayout layout(character, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty()) return true;
    for (const QGlyphRun& run : runs)
        for (const quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 2) return 2;
    QTextStream out(stdout);
    ui::FormOrlimar window({args[1], QStringLiteral("Orlimar"), {}, {}, [](const QString&, const QString&) {}, {}});
    window.resize(900, 600);
    window.show();
    window.grab();  // painted once, as a clerk would see it

    std::vector<std::pair<QString, QFont>> captions;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(widget)) captions.emplace_back(label->text(), label->font());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) captions.emplace_back(button->text(), button->font());
        if (auto* box = qobject_cast<QGroupBox*>(widget)) captions.emplace_back(box->title(), box->font());
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i) captions.emplace_back(tabs->tabText(i), tabs->tabBar()->font());
    }
    QSet<QString> checked;
    QStringList boxes;
    for (const auto& [text, font] : captions) {
        for (const uint code : text.toUcs4()) {
            if (code < 0x80) continue;
            const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            const QString key = character + font.toString();
            if (checked.contains(key)) continue;
            checked.insert(key);
            if (drawsAsBox(character, font) && !boxes.contains(character)) boxes << character;
        }
    }
    out << "families: " << QFontDatabase::families(QFontDatabase::TraditionalChinese).join(QLatin1Char('|')) << '\n';
    out << "window face: " << QFontInfo(window.font()).family() << '\n';
    out << "characters: " << checked.size() << '\n';
    out << "boxes: " << boxes.join(QString()) << '\n';
    return 0;
}
