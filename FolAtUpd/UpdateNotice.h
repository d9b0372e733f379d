#pragma once
// The notices a task run asks the user to see, and the sink that shows
// them. The server program gives the manager a sink whose calls show the
// popup on its window thread and return once it is shown; the run waits
// for that. Without a sink nothing is shown.

#include <cstdint>
#include <string>

struct UpdateNotice {
  std::string title;  // the task's title
  std::int32_t count = 0;  // records imported
  std::string resultText;
  std::string databaseFile;
  // Said once, in the first notice after the start: where a database list
  // that could not be read was kept.
  std::string listNote;
};

// A literature-alert run's notice: the same, with the import result as the
// plug-in left it in "__Swiftleaf_ImportResult__" (an XML text; empty when
// it left none).
struct SwiftleafNotice : UpdateNotice {
  std::string importResult;
};

class IUpdateNoticeSink {
 public:
  virtual void ShowUpdateNotice(const UpdateNotice& notice) = 0;
  virtual void ShowSwiftleafNotice(const SwiftleafNotice& notice) = 0;

 protected:
  ~IUpdateNoticeSink() = default;
};
