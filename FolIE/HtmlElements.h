#pragma once
// The element classes of the packer: one short-lived object per element
// written, which collects its attribute text. Each class changes the
// attributes that point at something the pack must hold; the base writes
// the rest, always in double quotes with "&", "<", ">" and '"' escaped.

#include "FolIE/IHtmlPage.h"

#include <memory>
#include <string>

class CHtmlSnapshot;

class CHtmlElementBase {
 public:
  CHtmlElementBase(CHtmlSnapshot& owner, const HtmlNode& element) : owner_(owner), element_(element) {}
  virtual ~CHtmlElementBase() = default;
  CHtmlElementBase(const CHtmlElementBase&) = delete;
  CHtmlElementBase& operator=(const CHtmlElementBase&) = delete;

  // True when the attribute was written.
  virtual bool DisposeAttrib(const std::string& name, const std::string& value);
  virtual void DisposeChildren() {}
  virtual void Flush();

  // The class for an element's tag id.
  static std::unique_ptr<CHtmlElementBase> Create(CHtmlSnapshot& owner, const HtmlNode& element, int tag);

 protected:
  CHtmlSnapshot& owner_;
  const HtmlNode& element_;
  std::string text_;
};

class CHtmlAnchorElement final : public CHtmlElementBase {
 public:
  using CHtmlElementBase::CHtmlElementBase;
};

class CHtmlImgElement final : public CHtmlElementBase {
 public:
  using CHtmlElementBase::CHtmlElementBase;
  bool DisposeAttrib(const std::string& name, const std::string& value) override;
};

class CHtmlFrameElement final : public CHtmlElementBase {
 public:
  using CHtmlElementBase::CHtmlElementBase;
  bool DisposeAttrib(const std::string& name, const std::string& value) override;
};

class CHtmlFormElement final : public CHtmlElementBase {
 public:
  using CHtmlElementBase::CHtmlElementBase;
  bool DisposeAttrib(const std::string& name, const std::string& value) override;
};

class CHtmlParamElement final : public CHtmlElementBase {
 public:
  CHtmlParamElement(CHtmlSnapshot& owner, const HtmlNode& element);
  bool DisposeAttrib(const std::string& name, const std::string& value) override;

 private:
  // 0 "movie", 1 "src" inside a Flash object, else -1.
  int nameIndex_ = -1;
};

class CHtmlInputElement final : public CHtmlElementBase {
 public:
  CHtmlInputElement(CHtmlSnapshot& owner, const HtmlNode& element);
  bool DisposeAttrib(const std::string& name, const std::string& value) override;
  void Flush() override;

 private:
  // 0 "image", 1 "submit", else -1.
  int typeIndex_ = -1;
  bool valueWritten_ = false;
};

class CHtmlLinkElement final : public CHtmlElementBase {
 public:
  CHtmlLinkElement(CHtmlSnapshot& owner, const HtmlNode& element);
  bool DisposeAttrib(const std::string& name, const std::string& value) override;

 private:
  // 0 for a style sheet, else -1.
  int css_ = -1;
};

class CHtmlObjectElement final : public CHtmlElementBase {
 public:
  using CHtmlElementBase::CHtmlElementBase;
  bool DisposeAttrib(const std::string& name, const std::string& value) override;
  void DisposeChildren() override;
};

class CHtmlEmbedElement final : public CHtmlElementBase {
 public:
  CHtmlEmbedElement(CHtmlSnapshot& owner, const HtmlNode& element);
  bool DisposeAttrib(const std::string& name, const std::string& value) override;

 private:
  // 0 for a Flash movie, else -1.
  int flash_ = -1;
};

// A value that runs script or carries its own document when followed:
// javascript: (any case, after blanks and control characters) and, with
// `orData`, data:.
bool IsScriptAddress(std::string_view value, bool orData = false);
