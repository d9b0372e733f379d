#pragma once
// One row of the search form's term list: the logic word that joins it to
// the rows above ("与", "或", "非"), the caption of the field searched and
// the term. A row made without a logic word (the first) keeps its logic
// cell empty and closed to editing.

#include <array>
#include <string>

namespace Perioscan {

class CTermRecordItem {
public:
    CTermRecordItem() = default;
    CTermRecordItem(std::string text, bool editable) : text_(std::move(text)), editable_(editable) {}

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    bool Editable() const { return editable_; }

private:
    std::string text_;
    bool editable_ = true;
};

class CTermRecord {
public:
    enum Column { kLogic = 0, kField = 1, kTerm = 2, kColumnCount = 3 };

    CTermRecord(const std::string& logic, const std::string& field, const std::string& term);

    CTermRecordItem& Item(int column) { return items_.at(static_cast<std::size_t>(column)); }
    const CTermRecordItem& Item(int column) const { return items_.at(static_cast<std::size_t>(column)); }

private:
    std::array<CTermRecordItem, kColumnCount> items_;
};

} // namespace Perioscan
