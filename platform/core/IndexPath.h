#pragma once

namespace platform {

// A row of a table (or of a fetched-results list) or an item of a collection: section first, then row. Orders by section, then row.
struct IndexPath {
    int section = 0;
    int row = 0;

    int item() const { return row; }
    static IndexPath forRow(int row, int section = 0) { return IndexPath{section, row}; }
    static IndexPath forItem(int item, int section = 0) { return IndexPath{section, item}; }

    // Spelt out rather than defaulted with <=>: moc cannot read <compare>.
    friend bool operator==(const IndexPath &a, const IndexPath &b) { return a.section == b.section && a.row == b.row; }
    friend bool operator!=(const IndexPath &a, const IndexPath &b) { return !(a == b); }
    friend bool operator<(const IndexPath &a, const IndexPath &b)
    {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
};

} // namespace platform
