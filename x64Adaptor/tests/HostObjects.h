#pragma once
// The word processor's objects as a test caller hands them to the add-in:
// an application with a version text, a ribbon that notes what it was asked
// to invalidate, and controls with an id and a tag.

#include "x64Adaptor/WordBridgeInterfaces.h"

#include <string>
#include <vector>

namespace WordBridgeTest {

class CHostApplication final : public CComObjectRoot<IWordApplication> {
public:
    explicit CHostApplication(std::string version) : version_(std::move(version)) {}
    HRESULT get_Version(std::string* version) override { return *version = version_, S_OK; }

private:
    std::string version_;
};

class CHostRibbon final : public CComObjectRoot<IRibbonUI> {
public:
    HRESULT Invalidate() override { return invalidated.push_back("*"), S_OK; }
    HRESULT InvalidateControl(const std::string& id) override { return invalidated.push_back(id), S_OK; }
    std::vector<std::string> invalidated;
};

class CHostControl final : public CComObjectRoot<IRibbonControl> {
public:
    CHostControl(std::string id, std::string tag) : id_(std::move(id)), tag_(std::move(tag)) {}
    HRESULT get_Id(std::string* id) override { return *id = id_, S_OK; }
    HRESULT get_Tag(std::string* tag) override { return *tag = tag_, S_OK; }

private:
    std::string id_;
    std::string tag_;
};

} // namespace WordBridgeTest
