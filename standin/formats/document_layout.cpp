// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/formats/document_layout.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>

namespace ks::standin {

namespace {

// Adds to Qt's HTML by editing it as text, at exact strings and patterns that Qt's writer
// produces, not through a parser. htmlWithLayout passes the HTML through forOtherReaders, then
// puts the page and tab-stop metas and an @page rule into the head. readHtmlLayout works the other
// way: it searches the raw bytes for those metas and applies them to a document already filled
// from the same bytes, since the stops are found again by block number. Lengths are twips in the
// head and layout units in the document. forOdf stands apart and changes only a clone.
const QString kQtMark = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />");

// The C locale keeps the decimal separator a point whatever the user's locale, as CSS needs. Six
// significant digits are kept: 12240 twips give "8.5in".
QString inches(int twips) {
    return QLocale::c().toString(double(twips) / kTwipsPerInch, 'g', 6) + QStringLiteral("in");
}

// "0:1440 2880d;3:720": block number, then its stops in twips, "d" for decimal.
QString tabList(const QTextDocument& doc) {
    QStringList blocks;
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++i) {
        const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
        // A block without stops writes nothing, but i still counts it, so the numbers stay those
        // that findBlockByNumber takes when the list is read back.
        if (tabs.isEmpty()) continue;
        QStringList stops;
        for (const QTextOption::Tab& t : tabs)
            stops << QString::number(twipsFromLayout(t.position)) +
                         (t.type == QTextOption::DelimiterTab ? QStringLiteral("d") : QString());
        blocks << QString::number(i) + QLatin1Char(':') + stops.join(QLatin1Char(' '));
    }
    return blocks.join(QLatin1Char(';'));
}

// The attributes must come in the order name, content, as htmlWithLayout writes them, and a value
// ends at its first double quote. A missing meta and one with empty content look the same to the
// callers: both give an empty string.
QString metaContent(const QString& html, const QString& name) {
    const QRegularExpression meta(QStringLiteral("<meta name=\"%1\" content=\"([^\"]*)\"")
                                      .arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch m = meta.match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}

// A style attribute's declarations with Qt's own last and its zero block indent, written on
// every paragraph, left out: a reader that gives up at a property it does not know still has
// every standard one. A span's raise or lowering is taken out into *shift.
QString standardFirst(const QString& style, QString* shift) {
    QStringList standard;
    QStringList own;
    // For example "margin-top:0px; -qt-block-indent:0; -qt-paragraph-type:empty; text-indent:0px"
    // becomes "margin-top:0px; text-indent:0px; -qt-paragraph-type:empty;". The order inside each
    // of the two groups is kept.
    for (const QString& d : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString declaration = d.trimmed();
        const QString name = declaration.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString value = declaration.section(QLatin1Char(':'), 1).trimmed();
        if (declaration.isEmpty()) continue;
        if (name == QLatin1String("-qt-block-indent") && value == QLatin1String("0")) continue;
        // Only spans pass a shift to fill. For paragraphs, cells and the other elements it is
        // null, and vertical-align stays an ordinary declaration.
        if (shift && name == QLatin1String("vertical-align") &&
            (value == QLatin1String("super") || value == QLatin1String("sub"))) {
            *shift = value;
            continue;
        }
        (name.startsWith(QLatin1String("-qt-")) ? own : standard)
            << name + QLatin1Char(':') + value;
    }
    standard += own;
    return standard.isEmpty() ? QString() : standard.join(QStringLiteral("; ")) + QLatin1Char(';');
}

// Evenly spaced tab stops as CSS has them, for a browser: "tab-size:96px" for stops every inch.
// CSS has nothing for other stops; the editor keeps them all in the head.
QString tabSize(const QTextBlock& b) {
    const QList<QTextOption::Tab> tabs = b.blockFormat().tabPositions();
    if (tabs.isEmpty() || tabs[0].position <= 0) return {};
    // The first stop sets the step, and stop i must then lie at (i + 1) steps, give or take 0.01.
    // Stops at 96, 192 and 288 give ";tab-size:96px"; 96 and 200 give nothing, and neither does a
    // row with a stop that is not a left one. The leading semicolon lets the result be appended to
    // a style that is already there.
    const qreal step = tabs[0].position;
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (tabs[i].type != QTextOption::LeftTab ||
            std::abs(tabs[i].position - step * double(i + 1)) > 0.01)
            return {};
    return QStringLiteral(";tab-size:%1px").arg(QLocale::c().toString(step, 'g', 6));
}

// Qt's HTML as browsers and LibreOffice read it too: standard declarations first, a raised or
// lowered run in <sup> or <sub>, which every HTML reader knows (vertical-align is CSS that
// some skip; <sup> also makes the run smaller, as the editor shows it), and even tab stops as
// tab-size. Qt reads all of it back the same.
QString forOtherReaders(const QString& html, const QTextDocument& doc) {
    // The shortest match up to the next </span> is right only because Qt writes its spans side by
    // side, not one inside another. The dot has to match line breaks as well, or a run that holds
    // one would be passed over.
    static const QRegularExpression span(
        QStringLiteral(R"re(<span style="([^"]*)">(.*?)</span>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QString spans;
    qsizetype last = 0;
    for (auto it = span.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spans += QStringView(html).mid(last, m.capturedStart() - last);
        QString shift;
        const QString style = standardFirst(m.captured(1), &shift);
        QString inner = m.captured(2);
        if (!shift.isEmpty()) {
            const QString tag =
                shift == QLatin1String("super") ? QStringLiteral("sup") : QStringLiteral("sub");
            inner = QStringLiteral("<%1>%2</%1>").arg(tag, inner);
        }
        // A span whose only declaration was the shift is left with no style and is dropped: <span
        // style="vertical-align:super;">2</span> comes out as <sup>2</sup>.
        spans += style.isEmpty() ? inner
                                 : QStringLiteral("<span style=\"%1\">%2</span>").arg(style, inner);
        last = m.capturedEnd();
    }
    spans += QStringView(html).mid(last);

    static const QRegularExpression attribute(
        QStringLiteral(R"re(<(p|li|body|table|td|th|tr)( [^>]*)? style="([^"]*)")re"));
    QList<QRegularExpressionMatch> styled;
    for (auto it = attribute.globalMatch(spans); it.hasNext();) styled << it.next();
    // Qt writes each paragraph as one <p>: the n-th is block n.
    const auto paragraphs = std::count_if(styled.begin(), styled.end(), [](const auto& m) {
        return m.captured(1) == QLatin1String("p");
    });
    // Blocks and <p> elements can be paired by order only when their counts agree. When they
    // differ, as when some blocks are written as list items, the block stays invalid and no
    // paragraph gets a tab-size, rather than one getting its neighbour's.
    QTextBlock block = paragraphs == doc.blockCount() ? doc.begin() : QTextBlock();
    QString out;
    last = 0;
    for (const QRegularExpressionMatch& m : styled) {
        // Capture 3 is the attribute's value alone, so everything around it, tag and quotes
        // included, is copied as it stands.
        out += QStringView(spans).mid(last, m.capturedStart(3) - last);
        QString style = m.captured(3);
        if (m.captured(1) == QLatin1String("p") && block.isValid()) {
            style += tabSize(block);
            block = block.next();
        }
        out += standardFirst(style, nullptr);
        last = m.capturedEnd(3);
    }
    out += QStringView(spans).mid(last);
    return out;
}

}  // namespace

QByteArray htmlWithLayout(const QTextDocument& doc, const PageLayout& layout) {
    QString html = forOtherReaders(doc.toHtml(), doc);
    const QString page =
        QStringLiteral(
            "<meta name=\"page-layout\" content=\"width=%1; height=%2; left=%3; right=%4; "
            "top=%5; bottom=%6; first-page=%7; unit=%8\" />")
            .arg(layout.pageWidth)
            .arg(layout.pageHeight)
            .arg(layout.leftMargin)
            .arg(layout.rightMargin)
            .arg(layout.topMargin)
            .arg(layout.bottomMargin)
            .arg(layout.firstPage)
            .arg(layout.unit == LengthUnit::Inch ? QStringLiteral("inch") : QStringLiteral("cm"));
    const QString tabs = tabList(doc);
    QString head = page;
    if (!tabs.isEmpty())
        head += QStringLiteral("<meta name=\"tab-stops\" content=\"%1\" />").arg(tabs);
    // The metas go right behind Qt's own mark, the page before the tab stops. HTML without the
    // mark gets neither, and readHtmlLayout then returns false for it.
    const qsizetype mark = html.indexOf(kQtMark);
    if (mark >= 0) html.insert(mark + kQtMark.size(), head);
    // The CSS margin shorthand runs top, right, bottom, left, unlike the order of the meta above.
    // A page of 12240 by 15840 twips gives "size: 8.5in 11in".
    const QString rule = QStringLiteral("@page { size: %1 %2; margin: %3 %4 %5 %6; }\n")
                             .arg(inches(layout.pageWidth), inches(layout.pageHeight),
                                  inches(layout.topMargin), inches(layout.rightMargin),
                                  inches(layout.bottomMargin), inches(layout.leftMargin));
    const qsizetype style = html.indexOf(QStringLiteral("<style type=\"text/css\">"));
    if (style >= 0)
        html.insert(html.indexOf(QLatin1Char('>'), style) + 1, QLatin1Char('\n') + rule);
    return html.toUtf8();
}

bool readHtmlLayout(const QByteArray& bytes, QTextDocument& doc, PageLayout& layout) {
    // Only the first 1 MiB is decoded, as the metas stand in the head. A tab list that runs past
    // that point has no closing quote within reach, so none of it is taken.
    const QString html = QString::fromUtf8(bytes.left(1 << 20).constData());
    const QString tabs = metaContent(html, QStringLiteral("tab-stops"));
    for (const QString& entry : tabs.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString number = entry.section(QLatin1Char(':'), 0, 0);
        const QTextBlock b = doc.findBlockByNumber(number.toInt());
        if (!b.isValid()) continue;
        QList<QTextOption::Tab> stops;
        for (QString s :
             entry.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const bool decimal = s.endsWith(QLatin1Char('d'));
            if (decimal) s.chop(1);
            bool ok = false;
            const int twips = s.toInt(&ok);
            // A stop that is no number, or not above zero, is dropped alone; the block's other
            // stops still count. "0:1440 2880d" gives block 0 a left stop at one inch and a
            // decimal one at two.
            if (!ok || twips <= 0) continue;
            stops.push_back(decimal
                                ? QTextOption::Tab(layoutFromTwips(twips),
                                                   QTextOption::DelimiterTab, QLatin1Char('.'))
                                : QTextOption::Tab(layoutFromTwips(twips), QTextOption::LeftTab));
        }
        // The format holds nothing but the tab stops, so merging it leaves the block's alignment,
        // indents and spacing alone.
        QTextBlockFormat f;
        f.setTabPositions(stops);
        QTextCursor(b).mergeBlockFormat(f);
    }
    const QString page = metaContent(html, QStringLiteral("page-layout"));
    // The tab stops are already in doc by now, so a false result speaks of the page layout only.
    if (page.isEmpty()) return false;
    // Fields are gathered in a copy: those missing or refused keep the caller's values, and layout
    // itself stays untouched if the margins are turned down below.
    PageLayout read = layout;
    for (const QString& field : page.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = field.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = field.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("unit")) {
            read.unit = value == QLatin1String("cm") ? LengthUnit::Centimetre : LengthUnit::Inch;
            continue;
        }
        bool ok = false;
        const int n = value.toInt(&ok);
        // Each value is checked alone; one outside 0 to 491505 is skipped and the rest are still
        // read.
        if (!ok || n < 0 || n > 32767 * 15) continue;
        if (key == QLatin1String("width")) read.pageWidth = n;
        if (key == QLatin1String("height")) read.pageHeight = n;
        if (key == QLatin1String("left")) read.leftMargin = n;
        if (key == QLatin1String("right")) read.rightMargin = n;
        if (key == QLatin1String("top")) read.topMargin = n;
        if (key == QLatin1String("bottom")) read.bottomMargin = n;
        if (key == QLatin1String("first-page")) read.firstPage = n;
    }
    // Margins that leave no page are not taken.
    if (read.pageWidth <= read.leftMargin + read.rightMargin ||
        read.pageHeight <= read.topMargin + read.bottomMargin)
        return false;
    layout = read;
    return true;
}

std::unique_ptr<QTextDocument> forOdf(const QTextDocument& doc) {
    std::unique_ptr<QTextDocument> copy(doc.clone());
    struct Run {
        int from, to;
        QString family;
    };
    // The runs are collected before any is changed, because merging a character format can split
    // or join the fragments being walked. Positions stay good throughout, since the text itself
    // does not change.
    QList<Run> runs;
    for (QTextBlock b = copy->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QStringList families = frag.charFormat().fontFamilies().toStringList();
            if (!families.isEmpty())
                runs.push_back({frag.position(), frag.position() + frag.length(), families[0]});
        }
    }
    for (const Run& r : runs) {
        QTextCursor c(copy.get());
        c.setPosition(r.from);
        c.setPosition(r.to, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        // Only the first family of the list is set, in the single-family property. Runs that name
        // no family were not collected and stay as they are.
        f.setProperty(QTextFormat::FontFamily, r.family);
        c.mergeCharFormat(f);
    }
    return copy;
}

}  // namespace ks::standin
