/*
 * Runs the meetings tab: a dialog with a header on top, a bar at the bottom, and a message view
 * and a meeting list sharing the space between. Window messages drive it: ProcessWindowMessage
 * passes them to handlers, which query CMeetingMgr or send it a request and then update the views.
 * The outcome of a request is kept in m_bListFailed, m_bResultArrived and m_nListState, from which
 * UpdateMessage and its callers settle what the message view says. UpdateViewVisibility then shows
 * either the list or the message. SetSink has to come before Create for the views to receive their
 * observers.
 */
#include "MeetingPanel.h"

#include "I18NHelper.h"
#include "KelvoServiceProvider.h"
#include "MIMeetingAlertNotification.h"
#include "MINotificationManager.h"
#include "MeetingMgr.h"
#include "MeetingObserver.h"
#include "MeetingTimer.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"
#include "StringHelper.h"
#include "kelvoutils/HideWnd.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kPanelLayout = 20030;
constexpr int kHeaderLayout = 20032;
constexpr int kMessageLayout = 20033;
constexpr int kListLayout = 20049;
constexpr int kBarLayout = 20053;
// Heights at 96 dpi, scaled by UpdateLayout: at 144 dpi the header takes 51 pixels and the bar 84.
constexpr int kHeaderHeight = 34;
constexpr int kBarHeight = 56;

constexpr UINT kLoadingText = 130;
constexpr UINT kNoMeetingsToday = 131;
constexpr UINT kNoMeetingsEarlier = 132;
constexpr UINT kNoMeetingsLater = 133;
constexpr UINT kOutlookFailedHeading = 159;
constexpr UINT kOutlookFailedText = 160;
constexpr UINT kCertificateText = 60156;
constexpr UINT kListFailedText = 60170;

std::shared_ptr<CMeetingPanel> s_panel;

std::u16string Text(UINT id) { return CI18NHelper::GetInstance()->GetString(g_hInstance, id); }

// Orders two dates by year, month and day and ignores the time, so 1 March 00:10 against 29
// February 23:50 of the same year gives 1.
int CompareDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    if (a.wYear != b.wYear) return a.wYear < b.wYear ? -1 : 1;
    if (a.wMonth != b.wMonth) return a.wMonth < b.wMonth ? -1 : 1;
    if (a.wDay != b.wDay) return a.wDay < b.wDay ? -1 : 1;
    return 0;
}

void ShowView(QZ::CTklWindow& view, bool show) {
    if (view.IsValid()) view.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Moves and sizes a view without changing its z-order or activating it, so a layout pass does not
// take the focus. A view without a window is skipped.
void PlaceView(QZ::CTklWindow& view, int x, int y, int width, int height) {
    if (HWND hwnd = view.GetHWND()) ::SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

// Creates the panel on first use, and again after ReleaseInstance. It has to be owned by a
// shared_ptr, because ProcessWindowMessage locks weak_from_this to keep the panel alive while a
// handler runs.
std::shared_ptr<CMeetingPanel> CMeetingPanel::GetInstance() {
    if (!s_panel)
        s_panel = std::make_shared<CMeetingPanel>();
    return s_panel;
}

void CMeetingPanel::ReleaseInstance() { s_panel.reset(); }

// Never creates a panel: the result is null before the first GetInstance and after
// ReleaseInstance.
std::shared_ptr<CMeetingPanel> CMeetingPanel::ExistingInstance() { return s_panel; }

CMeetingPanel::CMeetingPanel() {
    CHideWnd* hidden = CHideWnd::GetInstance();
    hidden->Initialize();
}

// The dialog is destroyed while the members still exist, because WM_DESTROY leads to OnDestroy,
// which uses the child views and the hidden window.
CMeetingPanel::~CMeetingPanel() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    CHideWnd::GetInstance()->DestroyWindow();
    // Balances the reference that QueryInterface gave in OnInitDialog.
    if (m_pMessageBox) {
        m_pMessageBox->Release();
        m_pMessageBox = nullptr;
    }
}

// Offers a message to the command handler first and then to the switch. Returning true ends it
// here with result set; passOn hands it to the dialog template, whose answer counts except for the
// init, size and destroy messages. Nothing is handled until m_hWnd is filled.
bool CMeetingPanel::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                         DWORD mapId) {
    if (!m_hWnd)
        return false;
    // A handler may run a modal loop (the pop-up menu, the account dialog) inside which the plug-in is unloaded:
    // the tab then goes only once its handler has returned.
    const std::shared_ptr<CMeetingPanel> keep = weak_from_this().lock();
    bool passOn = false;
    if (ProcessCommandMessage(msg, wParam, lParam, result, passOn)) {
        // A handled command can still ask for the template to see it; the switch below is skipped
        // either way.
        if (!passOn)
            return true;
        return CTklDialogImpl<CMeetingPanel>::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
    }
    switch (msg) {
    case WM_INITDIALOG:
        result = OnInitDialog();
        passOn = true;
        break;
    case WM_DESTROY:
        OnDestroy();
        result = 0;
        passOn = true;
        break;
    case WM_SIZE:
        UpdateLayout();
        UpdateViewVisibility();
        result = 0;
        passOn = true;
        break;
    case WM_TIMER:
        if (m_pTimer)
            m_pTimer->OnTimer(wParam);
        result = 0;
        return true;
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        // Owner-drawn items of the meeting menu; the menu says whether the template sees them too.
        if (!m_pMenu) {
            result = 1;
            return true;
        }
        BOOL handled = TRUE;
        result = msg == WM_DRAWITEM ? m_pMenu->DrawItem(wParam, lParam, handled) : m_pMenu->Measure(wParam, lParam, handled);
        if (handled)
            return true;
        passOn = true;
        break;
    }
    case WM_MEETING_DAY_CHANGED:
        OnDayChanged();
        result = 0;
        return true;
    case WM_MEETING_LIST:
        OnMeetingList();
        result = 0;
        return true;
    case WM_MEETING_REFRESH:
        OnRefreshMeeting();
        result = 0;
        return true;
    case WM_MEETING_SHOW_CALENDAR:
        if (m_calendarView.IsValid())
            m_calendarView.ShowCalendar(m_stShownDay);
        result = 0;
        return true;
    case WM_MEETING_SELECT_NEXT:
        OnSelectNextMeeting(wParam);
        result = 0;
        return true;
    case WM_MEETING_STATUS_CHANGED:
        OnMeetingStatusChanged();
        result = 0;
        return true;
    case WM_MEETING_IN_PROGRESS:
    case WM_MEETING_NOT_IN_PROGRESS:
        // wParam points at the event id text. The handler copies it and does not free it, so it
        // must stay valid during the call.
        if (wParam)
            OnMeetingInProgress(reinterpret_cast<const WCHAR*>(wParam), msg == WM_MEETING_IN_PROGRESS);
        result = 0;
        return true;
    case WM_MEETING_INIT_OUTLOOK_FAILED:
        OnInitOutlookFailed();
        result = 0;
        return true;
    case WM_MEETING_INIT_RESULT:
        OnInitMeetingResult(wParam);
        result = 0;
        return true;
    case WM_MEETING_ACCOUNT_DELETED:
    case WM_MEETING_ACCOUNT_READY:
        UpdateMeetNowButton();
        result = 0;
        return true;
    case WM_MEETING_SERVICE_READY:
        // Whether the service is enabled decides if the bottom bar takes up space, so the
        // positions are worked out again as well as the visibility.
        UpdateLayout();
        UpdateViewVisibility();
        result = 0;
        return true;
    case WM_MEETING_LOGOUT:
        // -1 stands for an online account state not yet known; the ready and not-ready handlers
        // set 1 and 0. ListMeeting holds back some results while it is -1.
        m_nOnlineAccountState = -1;
        HideDialogs();
        result = 0;
        return true;
    case WM_MEETING_ONLINE_ACCOUNT_READY:
        OnOnlineAccountReady();
        result = 0;
        return true;
    case WM_MEETING_ONLINE_ACCOUNT_NOT_READY:
        OnOnlineAccountNotReady();
        result = 0;
        return true;
    case WM_MEETING_CALENDAR_CLOSED:
        if (m_calendarView.IsValid())
            m_calendarView.SetCalendarChecked(false);
        result = 0;
        return true;
    case WM_MEETING_SHOW_ACCOUNT_DLG:
        result = OnShowMeetingAccountDlg();
        return true;
    default:
        passOn = true;
        break;
    }
    if (!passOn)
        return false;
    const bool handled = CTklDialogImpl<CMeetingPanel>::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
    // Initialisation and the size and destroy steps are the tab's own whatever the template answers.
    return handled || msg == WM_INITDIALOG || msg == WM_SIZE || msg == WM_DESTROY;
}

// Asks the sink for two interfaces: type 0 is stored as the UI observer, type 1 as the meeting
// observer. face is set back to null in between, so a sink that leaves it unfilled cannot pass the
// first pointer off as the second type. A null sink changes nothing; use ClearSink to drop one.
void CMeetingPanel::SetSink(IObserver* sink) {
    if (!sink)
        return;
    m_pSink = sink;
    int type = 0;
    void* face = nullptr;
    sink->GetObserver(type, &face);
    m_pUIObserver = static_cast<IUIObserver*>(face);
    type = 1;
    face = nullptr;
    sink->GetObserver(type, &face);
    m_pMeetingObserver = static_cast<IMeetingObserver*>(face);
}

// Drops only the panel's own pointers; the views and g_pTabUIObserver keep theirs until OnDestroy.
// Once m_pSink is null OnDestroy skips Unregister, so destroy the window first if the sink has to
// be told.
void CMeetingPanel::ClearSink() {
    m_pSink = nullptr;
    m_pUIObserver = nullptr;
    m_pMeetingObserver = nullptr;
}

bool CMeetingPanel::Create(HWND parent) {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    // Still a live window here means DestroyWindow failed, as it does when called from a thread
    // that did not create the window. Giving up keeps the handle instead of losing track of that
    // window.
    if (m_hWnd && ::IsWindow(m_hWnd))
        return false;
    m_hWnd = nullptr;
    // The handle is filled as the window is made, so WM_INITDIALOG already finds it.
    QZ::CTklWindowHelper::CreateDlg(&m_tklWin, &m_hWnd, nullptr, this, g_hInstance, kPanelLayout, parent, 0, 0);
    return m_hWnd != nullptr;
}

// --- initialisation and destruction ---

LRESULT CMeetingPanel::OnInitDialog() {
    // Create can run more than once on the same panel, so the message box is fetched once and kept
    // until the destructor.
    if (m_pRuntime && !m_pMessageBox) {
        void* box = nullptr;
        if (SUCCEEDED(m_pRuntime->QueryInterface(IID_IKelvoMessageBox, &box)))
            m_pMessageBox = static_cast<IKelvoMessageBox*>(box);
    }
    if (m_pSink)
        m_pSink->Register(m_hWnd);
    CHideWnd::GetInstance()->RegisterObserver(m_pMeetingObserver);
    const LONG_PTR style = ::GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    // Both bits must be present, so the masked value is compared with the whole mask; a plain
    // non-zero test would accept just one. The styles keep the dialog from painting over its child
    // views.
    if ((style & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS)) != (WS_CLIPCHILDREN | WS_CLIPSIBLINGS))
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
    InitViews();
    UpdateViewVisibility();
    // In a certificate state ListMeeting sends no request, so there is nothing to wait for and the
    // notice shows at once.
    if (IsCertificateState()) {
        StopSpinner();
        UpdateMessage();
    } else {
        ShowLoading();
    }
    if (m_pTimer)
        m_pTimer->StartCheckTimer(m_hWnd);
    CMINotificationManager::GetInstance()->m_hOwnerWnd = m_hWnd;
    RegisterShortcutKeys(m_hWnd);
    return 0;
}

// Creates the four child views from their layouts. The list and the bar get the UI observer before
// Create, so it is already in place while their windows are being made.
void CMeetingPanel::InitViews() {
    g_pTabUIObserver = m_pUIObserver;
    QZ::CTklWin* panel = QZ::CTklWin::FromHWND(m_hWnd);
    m_calendarView.Create(panel, kHeaderLayout);
    m_msgView.Create(panel, kMessageLayout);
    m_meetingView.SetUIObserver(m_pUIObserver);
    m_meetingView.Create(panel, kListLayout);
    m_actionView.m_pUIObserver = m_pUIObserver;
    m_actionView.Create(panel, kBarLayout);
}

// Undoes OnInitDialog. The list and the bar lose their observer before their windows go, so
// closing them cannot reach it. m_pMessageBox is kept for a later Create.
void CMeetingPanel::OnDestroy() {
    CHideWnd::GetInstance()->UnregisterObserver();
    g_pTabUIObserver = nullptr;
    // Nothing is sent to a window that is going.
    if (m_pSink)
        m_pSink->Unregister(m_hWnd);
    m_calendarView.DestroyWindow();
    m_msgView.DestroyWindow();
    m_meetingView.SetUIObserver(nullptr);
    m_meetingView.DestroyWindow();
    m_actionView.m_pUIObserver = nullptr;
    m_actionView.DestroyWindow();
    DestroyDialogs();
    UnregisterShortcutKeys();
    if (m_pTimer)
        m_pTimer->StopCheckTimer();
}

// --- the day and its list ---

void CMeetingPanel::TakeShownDay() {
    // An unset day becomes now.
    CMeetingMgr::GetInstance()->GetSelectedDay(m_stShownDay);
    if (m_calendarView.IsValid())
        m_calendarView.SetDate(m_stShownDay);
    UpdateMeetNowButton();
}

void CMeetingPanel::UpdateMeetNowButton() {
    if (m_actionView.IsValid())
        m_actionView.UpdateMeetNowButton();
}

// Clears an earlier failure first, or UpdateMessage would report it for the new day. When the list
// is blocked no spinner starts, because ListMeeting puts up a notice instead.
void CMeetingPanel::OnDayChanged() {
    PLUGIN_LOG(3, std::string("CMeetingPanel::OnDayChanged"));
    m_bListFailed = false;
    TakeShownDay();
    if (!IsMeetingListBlocked())
        ShowLoading();
    ListMeeting();
}

// Shows the list now held by the model. The old rows and the timer go first, and the timer starts
// again only if the new list has meetings; an empty one goes to UpdateMessage, which words it by
// the shown day.
void CMeetingPanel::OnMeetingList() {
    if (IsMeetingListBlocked()) {
        PLUGIN_LOG(3, std::string("CMeetingPanel::OnMeetingList, return because of site cert is invalid"));
        UpdateMessage();
        return;
    }
    m_bListFailed = false;
    m_meetingView.ResetTree();
    if (m_pTimer)
        m_pTimer->Stop();
    TakeShownDay();
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    if (model->GetMeetingList().empty()) {
        UpdateMessage();
        return;
    }
    m_meetingView.UpdateMeetingList(&model->GetMeetingList());
    UpdateViewVisibility();
    if (m_pTimer)
        m_pTimer->Start(m_hWnd);
}

void CMeetingPanel::OnRefreshMeeting() {
    if (IsCertificateState()) {
        PLUGIN_LOG(3, std::string("CMeetingPanel::OnRefreshMeeting, return because of site cert is invalid"));
        UpdateMessage();
    } else {
        m_bListFailed = false;
        ShowLoading();
        // ListMeeting runs whatever the refresh returned, so its result comes last: a refresh
        // giving 0 sets m_bListFailed, and a list giving 1 then clears it. A list giving -1 leaves
        // the failure showing.
        DoRefreshMeeting();
        ListMeeting();
    }
    // Every way out of a refresh ends the animation the header started.
    if (m_calendarView.IsValid())
        m_calendarView.StopRefreshAnimation();
}

// Acts on the model's result: -1 leaves the screen alone, 0 marks a failure, 1 clears an earlier
// one, and other values leave m_bListFailed as it was.
void CMeetingPanel::ListMeeting() {
    // A site whose certificate is not valid is not asked at all.
    const int r = IsCertificateState() ? 0 : CMeetingMgr::GetInstance()->ListMeeting();
    // Tested before r is read, so the 0 used for a certificate state is not taken for a failed
    // request. Blocked also covers having neither a usable account nor a ready calendar, in which
    // case the model has been asked but the notice still wins.
    if (IsMeetingListBlocked()) {
        m_bResultArrived = true;
        PLUGIN_LOG(3, std::string("CMeetingPanel::ListMeeting, return because of site cert is invalid"));
        UpdateMessage();
        return;
    }
    if (r == -1)
        return;
    m_bResultArrived = true;
    if (r == 0) {
        m_bListFailed = true;
        UpdateMessage();
        return;
    }
    if (r == 1)
        m_bListFailed = false;
    // With the online account state unknown and the model's account state 0, the message waits.
    // m_bResultArrived is already set, so OnOnlineAccountNotReady can show it later.
    if (r != 1 && m_nOnlineAccountState == -1 && CMeetingMgr::GetInstance()->GetMeetingAccountState() == 0)
        return;
    UpdateMessage();
}

// Reads the result much as ListMeeting does, but tests the blocked state before asking, and no
// value clears m_bListFailed here.
void CMeetingPanel::DoRefreshMeeting() {
    if (IsMeetingListBlocked()) {
        PLUGIN_LOG(3, std::string("CMeetingPanel::DoRefreshMeeting, return because of site cert is invalid"));
        UpdateMessage();
        return;
    }
    const int r = CMeetingMgr::GetInstance()->RefreshMeeting();
    if (r == -1)
        return;
    m_bResultArrived = true;
    if (r == 0)
        m_bListFailed = true;
    UpdateMessage();
}

// True in a certificate state, or when there is neither a usable meeting account nor a ready
// calendar. One source is enough: a ready calendar without an account gives false.
bool CMeetingPanel::IsMeetingListBlocked() {
    if (IsCertificateState())
        return true;
    auto account = CKelvoServiceProvider::getInstance()->getMeetingAccountService();
    if (account && account->isAccountUsable())
        return false;
    return !CMeetingMgr::GetInstance()->IsCalendarReady();
}

// Turns the code into m_nListState. A code of 0 gives -1, which leads to a refresh; otherwise the
// low 16 bits decide and a message is shown. For example 0x10000 has a low half of 0 and gives 1,
// while 0x2001F has a low half of 31 and gives 3.
void CMeetingPanel::OnInitMeetingResult(WPARAM wParam) {
    // Keeps the low 32 bits of wParam, so a negative int widened to 64 bits by the sender comes
    // back unchanged.
    const int code = static_cast<int>(static_cast<uint32_t>(wParam));
    PLUGIN_LOG(3, "CMeetingPanel::OnInitMeetingResult, wParam is: " + std::to_string(code));
    if (code == 0) {
        m_nListState = -1;
    } else {
        switch (code & 0xFFFF) {
        case 0:
            m_nListState = 1;
            break;
        case 30:
            m_nListState = 2;
            break;
        case 31:
            m_nListState = 3;
            break;
        case 32:
            m_nListState = 4;
            break;
        default:
            m_nListState = 0;
            break;
        }
    }
    // The model keeps its own certificate flag, so it is brought up to date before RefreshMeeting
    // is called below.
    CMeetingMgr::GetInstance()->SetSiteCertInvalid(IsCertificateState());
    PLUGIN_LOG(3, "CMeetingPanel::OnInitMeetingResult, List meeting Last error is: " + std::to_string(m_nListState));
    if (m_nListState == -1) {
        PLUGIN_LOG(3, std::string("CMeetingPanel::OnInitMeetingResult RefreshMeeting "));
        RefreshMeeting();
        return;
    }
    m_bResultArrived = true;
    UpdateMessage();
}

// A missing service counts as disabled, which hides the bottom bar and gives its height to the
// middle views.
bool CMeetingPanel::IsMeetingServiceEnabled() {
    RQFSolvane::MeetingService* service = CMeetingMgr::GetInstance()->m_pMeetingService;
    return service && service->isMeetingServiceEnabled();
}

// Picks the notice in a fixed order: certificate, failed request, then an empty day or an account
// that is not ready. In the last case text stays empty and a flag on the message view selects the
// notice instead. If there are rows to show, UpdateViewVisibility hides the message view whatever
// was chosen.
void CMeetingPanel::UpdateMessage() {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    std::u16string text;
    if (IsCertificateState()) {
        text = Text(kCertificateText);
        m_meetingView.ResetTree();
        if (m_pTimer)
            m_pTimer->Stop();
    } else if (m_bListFailed) {
        // A request that failed is no empty day; Refresh asks again.
        text = Text(kListFailedText);
        m_meetingView.ResetTree();
    } else {
        const bool ready = model->IsMeetingAccountReady() || model->IsCalendarReady();
        const bool enabled = IsMeetingServiceEnabled();
        if (ready) {
            SYSTEMTIME now{};
            GetLocalTime(&now);
            // With 3 May shown and today 5 May, order is -1 and the text for earlier days is used.
            const int order = CompareDay(m_stShownDay, now);
            text = Text(order == 0 ? kNoMeetingsToday : order < 0 ? kNoMeetingsEarlier : kNoMeetingsLater);
            m_msgView.m_bShowMessage = true;
            m_bResultArrived = false;
        } else {
            // Neither source is ready here, so whether the service is enabled decides which of the
            // two flags is set.
            if (enabled && !model->IsMeetingAccountReady())
                m_msgView.m_bWrongPassword = true;
            if (!enabled && !model->IsCalendarReady())
                m_msgView.m_bNoCalendar = true;
            if (!m_bResultArrived) {
                auto account = CKelvoServiceProvider::getInstance()->getMeetingAccountService();
                if (!account || !account->isAccountUsable()) {
                    // Loading stays until an answer comes.
                    UpdateViewVisibility();
                    return;
                }
            } else {
                // Uses up the answer: without a new one, a later call keeps the loading state
                // unless the account is usable.
                m_bResultArrived = false;
            }
        }
    }
    ShowMessage(text, false);
    UpdateViewVisibility();
}

void CMeetingPanel::ShowLoading() {
    // A notice chosen earlier and not painted yet would otherwise show instead of the spinner.
    m_msgView.m_bShowMessage = m_msgView.m_bWrongPassword = m_msgView.m_bNoCalendar = false;
    ShowMessage(Text(kLoadingText), true);
    UpdateViewVisibility();
}

// ACM_STOP only halts the clip on its current frame, so the control has to be hidden as well. Does
// nothing while there is no spinner.
void CMeetingPanel::StopSpinner() {
    if (QZ::CTklWin* spinner = m_msgView.m_spinner.get()) {
        spinner->SendMessage(ACM_STOP, 0, 0);
        spinner->ShowWindow(SW_HIDE);
    }
}

// Stores the text and invalidates the view, so painting happens later, when the view handles its
// paint message. Empty text clears the message instead.
void CMeetingPanel::ShowMessage(const std::u16string& text, bool spinner) {
    m_msgView.UpdateContent(false);
    if (m_msgView.IsValid()) {
        if (text.empty()) {
            m_msgView.ClearMessage();
        } else {
            m_msgView.m_strMessage = text;
            ::InvalidateRect(m_msgView.GetHWND(), nullptr, TRUE);
        }
    }
    if (QZ::CTklWin* control = m_msgView.m_spinner.get()) {
        if (spinner) {
            // A repeat count of -1 plays the clip over and over until ACM_STOP.
            control->SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), 0);
            control->ShowWindow(SW_SHOW);
        } else {
            StopSpinner();
        }
    }
}

// The list and the message view occupy the same rectangle, so one is shown and the other hidden.
// Rows need both a filled list and an unblocked state: three meetings in the model while blocked
// still give the message view.
void CMeetingPanel::UpdateViewVisibility() {
    ShowView(m_calendarView, true);
    const bool rows = !CMeetingMgr::GetInstance()->GetMeetingList().empty() && !IsMeetingListBlocked();
    if (rows) {
        ShowView(m_meetingView, true);
        // Paints the list before the message view is hidden, so no unpainted area shows between
        // the two.
        m_meetingView.UpdateWindow();
        ShowView(m_msgView, false);
    } else {
        ShowView(m_msgView, true);
        ShowView(m_meetingView, false);
    }
    ShowView(m_actionView, IsMeetingServiceEnabled());
}

// Header and bar have fixed heights and the middle takes the rest. At 96 dpi with a client height
// of 600, the header covers 0 to 34, the bar starts at 544 and the middle is 510 high; without the
// service the bar is 0 and the middle 566.
void CMeetingPanel::UpdateLayout() {
    if (!m_hWnd)
        return;
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    QZ::CTklWin* panel = QZ::CTklWin::FromHWND(m_hWnd);
    const int dpi = panel ? static_cast<int>(panel->GetDpi()) : 96;
    const auto s = [dpi](int v) { return dpi == 96 ? v : MulDiv(v, dpi, 96); };
    const int width = r.right - r.left;
    const int header = s(kHeaderHeight);
    PlaceView(m_calendarView, r.left, r.top, width, header);
    const int bar = IsMeetingServiceEnabled() ? s(kBarHeight) : 0;
    PlaceView(m_actionView, r.left, r.bottom - bar, width, bar);
    const int middleTop = r.top + header;
    const int middleHeight = (r.bottom - bar) - middleTop;
    PlaceView(m_msgView, r.left, middleTop, width, middleHeight);
    m_msgView.Layout();
    PlaceView(m_meetingView, r.left, middleTop, width, middleHeight);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// --- rows ---

void CMeetingPanel::UpdateMeetingItem(MeetingInfo* meeting) {
    // OnMeetingInProgress changes the model's record before calling, so returning here skips only
    // the redraw of the row.
    if (!m_meetingView.IsValid() || !m_meetingView.IsTreeAttached())
        return;
    m_meetingView.UpdateMeetingItem(meeting);
}

// Selects the meeting named in the message or, if none is named or found, the model's next one.
// Only a meeting that starts today is selected. A named meeting replaces the user's selection,
// while the fallback respects it.
void CMeetingPanel::OnSelectNextMeeting(WPARAM wParam) {
    // Takes ownership of the id before any early return, so the buffer is freed on every path.
    std::unique_ptr<WCHAR[]> named = TakeSelectNextEventId(wParam);
    if (!m_meetingView.IsValid())
        return;
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    MeetingInfo* meeting = named ? model->GetMeetingByEventID(std::u16string(named.get())) : nullptr;
    const bool byName = meeting != nullptr;
    if (!meeting)
        meeting = model->GetNextMeeting();
    if (!meeting)
        return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (CompareDay(meeting->StartTime, now) != 0)
        return;
    if (byName)
        m_meetingView.SelectMeeting(meeting->EventID);
    else
        m_meetingView.SelectMeetingIfNoUserSelection(meeting->EventID);
}

// Hands the current list to the view again without resetting the tree, the shown day or the timer,
// unlike OnMeetingList.
void CMeetingPanel::OnMeetingStatusChanged() {
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    if (!model->GetMeetingList().empty() && m_meetingView.IsValid())
        m_meetingView.UpdateMeetingList(&model->GetMeetingList());
}

void CMeetingPanel::OnMeetingInProgress(const WCHAR* eventId, bool inProgress) {
    const std::u16string id(eventId);
    // Comes before the lookup, so the alerts close even if the meeting is not in the list of the
    // selected day.
    if (!inProgress) {
        // The meeting's alert toasts end with it.
        CloseMeetingAlerts(id);
    }
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    MeetingInfo* meeting = model->GetMeetingByEventID(id);
    if (!meeting)
        return;
    // A personal room spreads over the rows of its key; without a key only the meeting itself is marked.
    if (!meeting->IsVDK || meeting->MeetingKey.empty()) {
        meeting->InProgress = inProgress;
        UpdateMeetingItem(meeting);
        return;
    }
    const std::u16string key = meeting->MeetingKey;
    for (const MeetingInfo& each : model->GetMeetingList()) {
        if (each.MeetingKey != key)
            continue;
        // Set elements are const because the set is ordered by them. Writing through the cast is
        // valid only while InProgress plays no part in how MeetingInfo compares.
        auto& record = const_cast<MeetingInfo&>(each);
        record.InProgress = inProgress;
        UpdateMeetingItem(&record);
    }
}

// --- account and errors ---

void CMeetingPanel::OnOnlineAccountReady() {
    m_nOnlineAccountState = 1;
    UpdateMeetNowButton();
}

void CMeetingPanel::OnOnlineAccountNotReady() {
    m_nOnlineAccountState = 0;
    UpdateMeetNowButton();
    // Shows a result that ListMeeting held back while the account state was unknown. Without an
    // answer the loading state stays.
    if (m_bResultArrived)
        UpdateMessage();
}

void CMeetingPanel::OnInitOutlookFailed() {
    const std::u16string title = m_pRuntime ? m_pRuntime->GetProductName() : std::u16string();
    ShowHostMessage(title, Text(kOutlookFailedHeading), Text(kOutlookFailedText));
}

// The strings are copied into BSTRs owned here and freed once showMessageBox has returned. Without
// a message box the heading goes to the log instead.
void CMeetingPanel::ShowHostMessage(const std::u16string& title, const std::u16string& heading,
                                    const std::u16string& text) {
    if (!m_pMessageBox) {
        PLUGIN_LOG(1, u"CMeetingPanel::ShowHostMessage, no message box: " + heading);
        return;
    }
    KelvoMessageBoxStruct message;
    message.title = SysAllocString(title.c_str());
    message.heading = SysAllocString(heading.c_str());
    message.text = SysAllocString(text.c_str());
    message.fourth = nullptr;
    message.flag = false;
    message.kind = 3;
    int answer = 1;
    m_pMessageBox->showMessageBox(0, 0, message, 1, &answer, 1);
    SysFreeString(message.title);
    SysFreeString(message.heading);
    SysFreeString(message.text);
}

