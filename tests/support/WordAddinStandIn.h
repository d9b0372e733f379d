#pragma once
// A stand-in for the word processor's add-in: it publishes the channel's
// shared memory with the three words and serves the add-in's object on the
// session bus (a private bus of the test's), keeping the calls it gets.

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>
#include <unistd.h>

#include "Platform/DBusConnection.h"
#include "SRC/SharedMemory.h"
#include "SRC/WordAddinChannel.h"

namespace Folivex::Test {

class WordAddinStandIn {
 public:
  struct Received {
    std::int32_t code;
    std::string type;
  };

  // Every call is answered with `answer` (an HRESULT).
  explicit WordAddinStandIn(std::int32_t answer = 0) : answer_(answer) {}

  // The shared memory with the words; the object on the bus under the
  // name of this process (the handle need not name it).
  void Publish(std::int32_t validity, std::int32_t count, std::int32_t handle) {
    using namespace WordAddinChannel;
    ASSERT_TRUE(memory_.Open(true, kSize));
    std::memcpy(memory_.MutableView(), &validity, 4);
    std::memcpy(memory_.MutableView() + 4, &count, 4);
    std::memcpy(memory_.MutableView() + 8, &handle, 4);
    if (object_) return;
    connection_.RequestName(kBusNamePrefix + std::to_string(getpid()));
    object_ = sdbus::createObject(connection_.Get(), kObjectPath);
    object_->registerMethod("CallCommand")
        .onInterface(kInterface)
        .implementedAs([this](std::int32_t code, sdbus::Variant value) {
          std::lock_guard lock(mutex_);
          received_.push_back({code, value.peekValueType()});
          return answer_;
        });
    object_->finishRegistration();
    connection_.StartEventLoop();
  }
  // Published by this process, ready for calls.
  void PublishSelf() { Publish(1, 1, static_cast<std::int32_t>(getpid())); }

  std::vector<Received> Calls() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::int32_t answer_;
  CSharedMemory memory_{WordAddinChannel::kName};
  Platform::DBusConnection connection_;
  std::unique_ptr<sdbus::IObject> object_;
  std::mutex mutex_;
  std::vector<Received> received_;
};

}  // namespace Folivex::Test
