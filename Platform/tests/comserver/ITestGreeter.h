#pragma once
// The one interface of the test server library: enough to prove that an
// object made in a loaded library works and counts its references.

#include "Platform/ComBase.h"

#include <string>

struct ITestGreeter : IUnknown {
    static constexpr IID kIID = GuidLiteral("{5E0C3C2A-9B1D-4F7E-8A61-2C4D7B9E1F03}");
    virtual HRESULT Greet(const std::string& name, std::string* greeting) = 0;
};

constexpr CLSID CLSID_TestGreeter = GuidLiteral("{5E0C3C2A-9B1D-4F7E-8A61-2C4D7B9E1F04}");
inline constexpr const char* kTestGreeterProgId = "FolivexTest.Greeter.1";
inline constexpr const char* kTestGreeterVersionIndependentProgId = "FolivexTest.Greeter";
