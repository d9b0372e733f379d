#pragma once
// A registered window that stands in for the main frame, the folder tree or
// the literature list: it keeps every message it gets and answers those a
// test gives an answer for. Needs the message layer, so its tests
// initialise wxWidgets' base (MessageWindowTest).

#include "Platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include <wx/init.h>

namespace FvTest {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class FakeWindow final : public Platform::MessageTarget {
public:
    explicit FakeWindow(int number) { RegisterWindow(number, GetSafeHwnd()); }

    std::vector<Message> received;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> answers;

    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const Message& m : received)
            messages.push_back(m.message);
        return messages;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, wParam, lParam});
        const auto answer = answers.find(message);
        return answer == answers.end() ? 0 : answer->second(wParam, lParam);
    }
};

// Typed views of a message's arguments.
template<class T>
T* Pointer(WPARAM value)
{
    return reinterpret_cast<T*>(value);
}
template<class T>
T* Pointer(LPARAM value)
{
    return reinterpret_cast<T*>(value);
}

class MessageWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(wxInitialize()); }
    static void TearDownTestSuite() { wxUninitialize(); }
    void TearDown() override { Platform::DispatchPendingMessages(); }
};

} // namespace FvTest
