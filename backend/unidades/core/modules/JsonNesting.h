#pragma once
// Replies from outside are parsed only once their nesting is known to be shallow:
// a parser and the code walking its tree recurse once per level, so a reply of
// tens of thousands of nested arrays would end the program on any thread.

#include <QByteArray>

namespace qv {

// True when no array or object in `json` lies deeper than `maxDepth` levels
// (a flat array of flat objects is 2). Brackets inside strings do not count;
// the text is not otherwise checked.
bool jsonNestedWithin(const QByteArray &json, int maxDepth);

// The services' list replies: an array of objects, a member holding at most a
// small array or object of its own.
inline constexpr int ListReplyDepth = 4;

} // namespace qv
