// SPDX-License-Identifier: GPL-3.0-or-later
#include "standin/document/document.h"

#include <QFont>
#include <QTextDocument>
#include <utility>

#include "standin/document/pages.h"
#include "standin/document/running_heads.h"

namespace ks::standin {

// Owns the QTextDocument behind a document, along with the facts kept about its file, and can swap
// the text or put everything back to an untitled state. New texts come from newText(), so they
// share one default font and size.
std::unique_ptr<QTextDocument> newText() {
    auto text = std::make_unique<QTextDocument>();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(Document::kDefaultPoints);
    text->setDefaultFont(font);
    return text;
}

Document::Document() : text_(newText()) {}

Document::~Document() = default;

// A null text is ignored, so text() can count on having something to return.
void Document::setText(std::unique_ptr<QTextDocument> text) {
    if (!text || text.get() == text_.get()) return;
    std::unique_ptr<QTextDocument> old = std::exchange(text_, std::move(text));
    // Ownership has to leave the unique_ptr here, or it would delete the old text at once and
    // deleteLater() would act on a dead object.
    old.release()->deleteLater();
}

// Leaves landscape as it was: the orientation outlives a reset.
void Document::reset() {
    removeRunningHead(*text_, HeadKind::Header);
    removeRunningHead(*text_, HeadKind::Footer);
    text_->clearUndoRedoStacks();
    text_->setModified(false);
    file.clear();
    stamp.reset();
    format = DocumentFormat::Text;
    writeNamed = WriteNamed::No;
    formatName.clear();
    layout = PageLayout{};
    readWhole = true;
    missing.clear();
    crlf = true;
    utf8 = true;
    headsLeftOut = {};
}

bool Document::isModified() const { return text_->isModified(); }

void Document::setModified(bool modified) { text_->setModified(modified); }

// The stored layout is not changed: 12240 by 15840 comes back as 15840 by 12240 in landscape.
PageLayout Document::printedPage() const { return oriented(layout, landscape); }

}  // namespace ks::standin
