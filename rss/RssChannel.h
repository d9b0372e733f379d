#pragma once
// CRssChannel: one row of table `Channel`, cached by its manager (one object
// per id). Every property that is set is written at once; the object takes
// the new value only after its statement succeeded.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/ComObject.h"
#include "rss/CommandWrap.h"
#include "rss/IRssChannel.h"
#include "rss/RssManager.h"

class CRssChannel final : public CComObjectRoot<IRssChannel> {
public:
    HRESULT get_ID(ULONG* pVal) override;
    HRESULT get_Parent(IRssFolder** pVal) override;
    HRESULT put_Parent(IRssFolder* newVal) override;
    HRESULT get_Name(std::string* pVal) override;
    HRESULT put_Name(const std::string& newVal) override;
    HRESULT get_Order(std::int32_t* pVal) override;
    HRESULT put_Order(std::int32_t newVal) override;
    HRESULT get_LastDownTime(double* pVal) override;
    HRESULT put_LastDownTime(double newVal) override;
    HRESULT get_IntervalTime(ULONG* pVal) override;
    HRESULT put_IntervalTime(ULONG newVal) override;
    HRESULT get_ItemMax(ULONG* pVal) override;
    HRESULT put_ItemMax(ULONG newVal) override;
    HRESULT get_RssUrl(std::string* pVal) override;
    HRESULT put_RssUrl(const std::string& newVal) override;
    HRESULT get_HtmlUrl(std::string* pVal) override;
    HRESULT put_HtmlUrl(const std::string& newVal) override;
    HRESULT get_Description(std::string* pVal) override;
    HRESULT put_Description(const std::string& newVal) override;
    HRESULT get_Items(IRssItemCollection** pVal) override;
    HRESULT Delete() override;
    HRESULT get_ItemCount(std::int32_t* pVal) override;
    HRESULT get_NewCount(std::int32_t* pVal) override;
    HRESULT get_FetchRefusal(std::string* pVal) override;
    // Set by the download job on its worker thread.
    void SetFetchRefusal(std::string text);

    virtual HRESULT SetName(const std::string& name);
    virtual HRESULT SetParent(IRssFolder* folder);

    // Loads the row by id; logs "目标[%d]不存在" when there is none.
    HRESULT Init(CRssManager* manager, CRssFolder* parent, ULONG id);
    // Takes the current row of a channel SELECT.
    HRESULT InitFromRecordset(CRssManager* manager, CRssFolder* parent, ISqlRecordset* recordset);

    // Runs an item SELECT and appends a new item object per row.
    HRESULT LoadItems(const std::string& sql, std::vector<CComPtr<IRssItem>>& list);

    ULONG Id() const { return id_; }
    CRssManager* Manager() const { return manager_; }
    // The channel was deleted (alone or with its folder): no parent.
    void DetachDeleted();
    // The manager is being destroyed: every later call answers E_UNEXPECTED.
    void OnManagerGone();

private:
    // Runs a method's work under the manager's lock, reporting COM errors;
    // E_UNEXPECTED once the manager is gone.
    template<class F>
    HRESULT Run(F&& work);
    CRssFolder* FindParent();

    CRssManager* manager_ = nullptr;
    CComPtr<ISqlDatabase> database_;
    CRssFolder* parent_ = nullptr;
    CCommandWrapEx<128> command_;
    ULONG id_ = 0;
    ULONG parentId_ = 0;
    std::string name_;
    std::int32_t order_ = 0;
    double lastDownTime_ = 0.0;
    ULONG intervalTime_ = 0;
    ULONG itemMax_ = 0;
    std::string rssUrl_;
    std::string htmlUrl_;
    std::string description_;
    std::mutex refusalLock_;
    std::string fetchRefusal_;
};
