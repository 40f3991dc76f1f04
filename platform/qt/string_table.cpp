/*
 * Looks texts up by id, decodes them from UTF-8, and cuts them to a buffer's length.
 */
#include "string_table.h"

QString StringTable::Text(int id) const {
    const auto it = entries_.find(id);
    return it == entries_.end() ? QString() : QString::fromUtf8(it->second);
}

QString StringTable::Load(int id, int bufferChars) const {
    if (bufferChars <= 1) return QString();
    QString text = Text(id);
    qsizetype keep = bufferChars - 1;
    if (text.size() <= keep) return text;
    // A bufferChars of 4 keeps 3 units, or 2 when the third unit opens a pair.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
    text.truncate(keep);
    return text;
}
