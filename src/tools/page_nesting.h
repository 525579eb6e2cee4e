#pragma once
// How deeply a page's elements nest, as far as the HTML checker library will recurse over them.
// The library walks the element tree recursively, some hundred bytes of stack per level, so the
// check of a deeply nested page needs a stack sized for it.

#include <QStringView>

namespace kalvane {

// The deepest nesting of elements in html: start tags open an element and end tags close the
// innermost open one of their name. Void elements (br, img, ...), tags written "<x/>", comments,
// declarations and the contents of script, style, textarea and title open nothing; an element
// that cannot hold itself (p, li, td, tr, option, a, ...) is closed by its next start tag, as a
// browser and the checker do, unless a container of it (ul for li, table for td, ...) lies
// between. Linear in the page's length. An estimate: the checker re-opens inline elements that
// a block closed, which can take it deeper on pages of tangled tags.
qsizetype nesting_depth(QStringView html);

// The deepest nesting that a check running on a stack of stack_bytes takes.
qsizetype levels_within(qsizetype stack_bytes);

}  // namespace kalvane
