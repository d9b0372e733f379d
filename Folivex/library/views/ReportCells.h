#pragma once
// The cells of report lists, as far as they decide something: what a cell
// shows. The lists over stores of their own (CReportControl's subclasses)
// answer each cell through these; the feed list's rows are its own
// (CRssRecord, feedviews): it draws unread rows bold itself.

#include <string>
#include <utility>

// What a list draws in one cell: its text, an image of the list's image list
// (-1 none) and whether the row's bold font is used.
struct ReportItemMetrics {
  std::string text;
  int icon = -1;
  bool bold = false;
};

// CReportRecordItem: one cell of a record (a row) of a report list. A plain
// item is a text cell; the kinds below change what it shows.
class CReportRecordItem {
 public:
  explicit CReportRecordItem(std::string caption = {}) : caption_(std::move(caption)) {}
  virtual ~CReportRecordItem() = default;

  const std::string& GetCaption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  // The image of the cell; -1 none.
  int GetIconIndex() const { return icon_; }
  void SetIconIndex(int icon) { icon_ = icon; }

  virtual void GetItemMetrics(ReportItemMetrics& metrics) const;

 private:
  std::string caption_;
  int icon_ = -1;
};

// A cell showing one image of an image list and no text.
class CXTPReportRecordImageItem : public CReportRecordItem {
 public:
  explicit CXTPReportRecordImageItem(int image = 0) { SetIconIndex(image); }
  void GetItemMetrics(ReportItemMetrics& metrics) const override;
};

// CItemIcon: a cell showing an icon by its number; a caller that changes the
// number (a record's state icon changed) applies it with ApplyIcon.
class CItemIcon : public CXTPReportRecordImageItem {
 public:
  explicit CItemIcon(int icon = 0) : CXTPReportRecordImageItem(icon), number_(icon) {}
  int GetIconNumber() const { return number_; }
  void SetIconNumber(int icon) { number_ = icon; }
  void ApplyIcon() { SetIconIndex(number_); }

 private:
  int number_;
};
