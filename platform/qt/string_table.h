// A string table keyed by the numeric ids of a library's resources. Texts are UTF-8 in the source
// and handed out as QString.
#pragma once

#include <QString>

#include <initializer_list>
#include <map>
#include <utility>

class StringTable {
public:
    StringTable(std::initializer_list<std::pair<const int, const char*>> entries) : entries_(entries) {}

    bool Contains(int id) const { return entries_.count(id) != 0; }
    // The whole text; empty for an unknown id.
    QString Text(int id) const;
    // The text as LoadString gives it into a buffer of `bufferChars` UTF-16 units: at most
    // bufferChars − 1 of them (a surrogate pair is never split), empty for an unknown id.
    QString Load(int id, int bufferChars) const;

private:
    std::map<int, const char*> entries_;
};
