#include "grids/sheet_print.h"

#include "grids/data_grid.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace grids {

namespace {

// The page is laid out in the grid's own pixels, 96 to the inch.
constexpr double kGridDpi = 96.0;
constexpr int kCellPadding = 3;
constexpr int kGap = 6;
constexpr double kMarginMm = 12.0;
constexpr int kWrapWidth = 320;       // a text wider than this wraps onto more lines
constexpr int kNarrowestWrap = 120;   // squeezed to fit a page, never narrower (a document number stays whole)
constexpr int kWrapStep = 20;
constexpr double kLayoutSlack = 1.04;
// Texts of other columns are laid out on one line; these may take several.
constexpr int kWrapFlags = int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere);

int tableWidth(const ShownGrid& sheet) {
    int w = 0;
    for (const ShownColumn& c : sheet.columns) w += std::max(c.width, 1);
    return w;
}

double paintWidthInGridPixels(const QPageLayout& layout) {
    return layout.paintRect(QPageLayout::Inch).width() * kGridDpi;
}

struct Metrics {
    int row;      // a data or title row
    int title;    // the caption line
    int line;     // the product and time line
    int heading;  // everything above the column titles
    int footer;
};

Metrics metricsFor(const QFont& font, const QFont& titleFont, int notes) {
    Metrics m{};
    m.row = QFontMetrics(font).height() + 2 * kCellPadding;
    m.title = QFontMetrics(titleFont).height() + 2;
    m.line = QFontMetrics(font).height() + 2;
    m.heading = m.title + m.line * (1 + notes) + kGap;
    m.footer = m.line + kGap;
    return m;
}

// Sizes in points would be taken at the printer's resolution and then scaled
// again: the page is drawn in grid pixels, so the font is too.
QFont inGridPixels(QFont font) {
    if (font.pixelSize() <= 0) font.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * kGridDpi / 72.0))));
    return font;
}

// Pages are set in a Ming face where one is installed, whatever the screen
// uses: Noto Sans CJK draws an ideograph and its Kangxi radical with one
// glyph, and a PDF made with it gives ⾼ for 高 when its text is searched or
// copied; one face throughout keeps the spaces of "第 1 / 3 頁" too.
QFont pageFace(QFont font) {
    QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
    families.prepend(QStringLiteral("AR PL UMing TW"));
    font.setFamilies(families);
    return font;
}

// Room a text takes in a cell: the padding both sides and a little more,
// since a printer's resolution may lay the text out a few per cent wider.
int cellWidthFor(const QFontMetricsF& metrics, const QString& text) {
    return int(std::ceil(metrics.horizontalAdvance(text) * kLayoutSlack)) + 2 * kCellPadding + 2;
}

// Paper is not the grid: each column is as wide as its title and its widest
// cell, whatever width the window gives it (a narrow 序 or 單別 there would
// cut "100" or "銷貨退回"), up to a width past which a text wraps onto more
// lines. Figures never wrap: their column takes the widest whole.
struct CellWidths {
    std::vector<int> title;
    std::vector<int> widest;
};

CellWidths cellWidthsOf(const ShownGrid& sheet, const QFont& font) {
    const QFontMetricsF metrics(font);
    CellWidths out;
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
        const int title = cellWidthFor(metrics, sheet.columns[c].title);
        int widest = title;
        for (const QStringList& row : sheet.rows)
            if (int(c) < row.size() && !row[int(c)].isEmpty()) widest = std::max(widest, cellWidthFor(metrics, row[int(c)]));
        out.title.push_back(title);
        out.widest.push_back(widest);
    }
    return out;
}

ShownGrid wrappedAt(ShownGrid sheet, const CellWidths& widths, int wrapAt) {
    for (size_t c = 0; c < sheet.columns.size(); ++c) {
        ShownColumn& column = sheet.columns[c];
        column.width = column.numeric ? widths.widest[c] : std::max(widths.title[c], std::min(widths.widest[c], wrapAt));
    }
    return sheet;
}

// The sheet sized for a page this many grid pixels wide: texts wrap at the
// usual width, narrower down to kNarrowestWrap where that makes the columns
// fit; a table wider still is drawn smaller by the caller.
ShownGrid sizedForPage(const ShownGrid& shown, const QFont& font, double pageWidth) {
    const CellWidths widths = cellWidthsOf(shown, font);
    ShownGrid sheet = wrappedAt(shown, widths, kWrapWidth);
    for (int wrapAt = kWrapWidth - kWrapStep; tableWidth(sheet) > pageWidth && wrapAt >= kNarrowestWrap; wrapAt -= kWrapStep)
        sheet = wrappedAt(shown, widths, wrapAt);
    return sheet;
}

}  // namespace

QString productLine(const PageHeading& h) {
    QStringList parts;
    const QString product = QStringList{h.productId, h.productName}.join(QLatin1Char(' ')).trimmed();
    if (!product.isEmpty()) parts << QStringLiteral("商品：%1").arg(product);
    if (!h.options.isEmpty()) parts << h.options;
    if (h.ranAt.isValid()) parts << QStringLiteral("查詢：%1").arg(h.ranAt.toString(QStringLiteral("yyyy/MM/dd hh:mm")));
    return parts.join(QStringLiteral(" · "));
}

QPageLayout::Orientation orientationFor(const ShownGrid& sheet, QPageLayout layout) {
    layout.setOrientation(QPageLayout::Portrait);
    return tableWidth(sheet) <= paintWidthInGridPixels(layout) ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QPageLayout pageLayoutFor(const ShownGrid& sheet, const QFont& font) {
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    // Turned when the cells do not fit upright without wrapping more than usual.
    layout.setOrientation(orientationFor(wrappedAt(sheet, cellWidthsOf(sheet, pageFace(inGridPixels(font))), kWrapWidth), layout));
    return layout;
}

int paintSheet(QPagedPaintDevice& device, const ShownGrid& shown, const PageHeading& heading, const QFont& gridFont) {
    const QFont font = pageFace(inGridPixels(gridFont));
    QPainter painter;
    if (!painter.begin(&device)) return 0;

    // Device pixels per grid pixel, and smaller still when the columns are
    // wider than the page.
    const double perGridPixel = device.logicalDpiX() / kGridDpi;
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double pageWidth = paintRect.width() / perGridPixel;
    const ShownGrid sheet = sizedForPage(shown, font, pageWidth);
    const double fit = std::min(1.0, pageWidth / std::max(1, tableWidth(sheet)));
    const double scale = perGridPixel * fit;
    const double width = paintRect.width() / scale;
    const double height = paintRect.height() / scale;

    QFont cellFont = font;
    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPixelSize(std::max(1, font.pixelSize() > 0 ? font.pixelSize() * 4 / 3 : 17));
    const Metrics m = metricsFor(cellFont, titleFont, int(heading.notes.size()));
    const int rows = int(sheet.rows.size());
    // A row is as high as its most wrapped text; the texts are measured a
    // little narrower than they are drawn, so none needs a line more.
    const QFontMetricsF metrics(cellFont);
    auto rowHeight = [&](const QStringList& cells) {
        double h = m.row;
        for (size_t c = 0; c < sheet.columns.size() && int(c) < cells.size(); ++c) {
            const ShownColumn& column = sheet.columns[c];
            const QString& text = cells[int(c)];
            if (column.numeric || text.isEmpty() || cellWidthFor(metrics, text) <= column.width) continue;
            const double inside = (column.width - 2 * kCellPadding - 2) / kLayoutSlack;
            h = std::max(h, metrics.boundingRect(QRectF(0, 0, inside, 1e6), kWrapFlags, text).height() + 2 * kCellPadding);
        }
        return std::ceil(h);
    };
    // The rows of each page: as many as fit under the heading and the titles.
    const double room = height - m.heading - m.row - m.footer;
    std::vector<int> firstOfPage{0};
    std::vector<double> heights;
    heights.reserve(size_t(rows));
    double used = 0;
    for (int r = 0; r < rows; ++r) {
        heights.push_back(rowHeight(sheet.rows[size_t(r)]));
        if (used > 0 && used + heights.back() > room) {
            firstOfPage.push_back(r);
            used = 0;
        }
        used += heights.back();
    }
    const int pages = int(firstOfPage.size());
    const QString productText = productLine(heading);
    const QString printed = heading.printedAt.isValid()
                                ? QStringLiteral("列印：%1").arg(heading.printedAt.toString(QStringLiteral("yyyy/MM/dd hh:mm")))
                                : QString();
    const QPen gridPen(QColor(160, 160, 160), 0);

    // A value the user typed over is marked as the grid and the Excel sheet
    // mark it: in italics on the amber tint the heading's note names.
    QFont typedFont = cellFont;
    typedFont.setItalic(true);
    auto drawRow = [&](double y, double rowHeight, const QStringList& cells, int row) {
        const bool titles = row < 0;
        double x = 0;
        for (size_t c = 0; c < sheet.columns.size(); ++c) {
            const ShownColumn& column = sheet.columns[c];
            const QRectF cell(x, y, std::max(column.width, 1), rowHeight);
            const bool typed = !titles && sheet.typed.count({row, int(c)}) > 0;
            if (titles) painter.fillRect(cell, QColor(230, 230, 230));
            if (typed) painter.fillRect(cell, typedCellColor());
            painter.setPen(gridPen);
            painter.drawRect(cell);
            const QString text = int(c) < cells.size() ? cells[int(c)] : QString();
            if (!text.isEmpty()) {
                painter.setFont(typed ? typedFont : cellFont);
                // Never cut short: a text wider than its column wraps; a
                // figure's column is as wide as its widest figure.
                const QRectF inside = cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding);
                const bool figure = column.numeric && !titles;
                const int flags = figure ? int(Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip)
                                  : cellWidthFor(metrics, text) <= column.width
                                      ? int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip)
                                      : kWrapFlags;
                painter.setPen(Qt::black);
                painter.drawText(inside, flags, text);
            }
            x += std::max(column.width, 1);
        }
        painter.setFont(cellFont);
    };

    QStringList titles;
    for (const ShownColumn& c : sheet.columns) titles << c.title;
    for (int page = 0; page < pages; ++page) {
        if (page > 0) device.newPage();
        painter.resetTransform();
        painter.scale(scale, scale);
        painter.setPen(Qt::black);

        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, width, m.title), int(Qt::AlignLeft | Qt::AlignVCenter), heading.caption);
        painter.setFont(cellFont);
        const QRectF info(0, m.title, width, m.line);
        painter.drawText(info, int(Qt::AlignLeft | Qt::AlignVCenter), productText);
        // The time sits beside the caption: the product line may be long.
        painter.drawText(QRectF(0, 0, width, m.title), int(Qt::AlignRight | Qt::AlignVCenter), printed);
        for (int n = 0; n < heading.notes.size(); ++n)
            painter.drawText(QRectF(0, m.title + m.line * (n + 1), width, m.line), int(Qt::AlignLeft | Qt::AlignVCenter),
                             heading.notes[n]);

        double y = m.heading;
        drawRow(y, m.row, titles, -1);
        y += m.row;
        const int end = page + 1 < pages ? firstOfPage[size_t(page) + 1] : rows;
        for (int r = firstOfPage[size_t(page)]; r < end; y += heights[size_t(r)], ++r)
            drawRow(y, heights[size_t(r)], sheet.rows[size_t(r)], r);

        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, height - m.line, width, m.line), int(Qt::AlignHCenter | Qt::AlignVCenter),
                         QStringLiteral("第 %1 / %2 頁").arg(page + 1).arg(pages));
    }
    painter.end();
    return pages;
}

}  // namespace grids
