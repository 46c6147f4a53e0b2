#include "form/trans_entry_dlg.h"

#include <algorithm>

#include "common/account_checks.h"
#include "common/date_checks.h"
#include "common/expiry_dates.h"
#include "common/records.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/clock.h"

namespace station {
namespace {

constexpr std::uint32_t kBsAutoCheckBox = 0x3, kBsGroupBox = 0x7, kBsOwnerDraw = 0xB,
                        kEsMultiline = 0x4, kEsRight = 0x2, kCbsSort = 0x100,
                        kWsGroupStyle = 0x00020000, kWsTabStopStyle = 0x00010000;
constexpr int kButtonGap = 4, kLineItemButtonHeight = 13, kCheckButtonSize = 16, kContentMargin = 2,
              kClerkLimit = 25, kVatLimit = 6, kCustomerLimit = 3;

bool StartsWith00(const std::string& code) { return code.rfind("00", 0) == 0; }
bool IsAddressCode(const std::string& code) {
    return code == "ADD" || code == "ZIP" || code == "008" || code == "009";
}

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool AmongCodes(const std::string& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

}  // namespace

CTransEntryDlg::CTransEntryDlg(CTransactionDef& page, TransactionFormView* view)
    : m_pPage(&page), m_pView(view) {
    const bool credit = page.m_pOwner && page.m_pOwner->m_cPaymentKind == 'C';
    const char industry = view ? BaseView()->CurrentScreenKeys()[0] : '-';
    if (!credit) return;
    const std::string& code = page.m_strCode;
    switch (industry) {
        case '2':
            m_bAccountCheck = true;
            m_bVatTotal = AmongCodes(code, {"C1", "C4", "CO", "C3", "C5", "CX"});
            break;
        case '3':
        case 'P':
        case 'Q':
            m_bAccountCheck = true;
            m_bLineItems = AmongCodes(code, {"C1", "C4", "CO", "C3", "C5"});
            break;
        case 'D':
        case 'E':
            m_bAccountCheck = true;
            break;
        default:
            break;
    }
}

int CTransEntryDlg::BuildControlList(CDlgTemplateBuilder& builder) {
    fields.clear();
    controls.clear();
    const CZOVgui32App* app = TheApp();
    const bool nt351 = app && app->m_bNtVersion351;
    const char payment = m_pPage->m_pOwner ? m_pPage->m_pOwner->m_cPaymentKind : '-';
    const bool taxInclusive = app && app->m_bTaxInclusive == 1;
    int bottom = 0;
    auto add = [&](std::uint16_t atom, int id, std::uint32_t style, ui::Rect rect,
                   const std::string* text) {
        DlgItemDef& item = builder.AddItem();
        item.Set(atom, static_cast<std::uint16_t>(id), style, rect, text);
        PageControl& control = controls[id];
        control.id = id;
        control.classAtom = atom;
        if (text) control.text = *text;
        bottom = std::max(bottom,
                          item.y + (atom == ui::kClassComboBox ? rect.bottom - rect.top : item.cy));
    };
    for (auto& def : m_pPage->m_arrFields) {
        if (!def || !def->m_bDisplay) continue;
        PageField field;
        field.def = def.get();
        const std::string& code = def->m_strCode;
        ui::Rect labelRect{def->m_nLabelX, def->m_nLabelY, def->m_nLabelX + def->m_nLabelWidth,
                           def->m_nLabelY + def->m_nLabelHeight};
        ui::Rect controlRect{def->m_nControlX, def->m_nControlY,
                             def->m_nControlX + def->m_nControlWidth,
                             def->m_nControlY + def->m_nControlHeight};
        field.messageLabel = def->m_strLabel;
        if (code != "000" && !def->m_strLabel.empty()) {
            field.labelId = NextFieldId();
            if (code == "ACT" && (payment == 'C' || payment == 'D')) {
                labelRect.right -= kAccountLabelShift;
                controlRect.left -= kAccountLabelShift, controlRect.right -= kAccountLabelShift;
            }
            add(ui::kClassStatic, field.labelId, 0, labelRect, &def->m_strLabel);
            if (code == "EXP") field.messageLabel = def->m_strLabel.substr(0, kExpiryMessageLength);
        }
        field.controlId = NextFieldId();
        switch (def->m_nControlClass) {
            case CFieldDef::kClassNumberButton:
                if (code == "000")
                    add(ui::kClassButton, field.controlId, kWsGroupStyle | kBsGroupBox, controlRect,
                        &def->m_strLabel);
                else
                    add(ui::kClassButton, field.controlId, kBsAutoCheckBox | kWsTabStopStyle,
                        controlRect, nullptr);
                break;
            case CFieldDef::kClassNumberCombo:
                add(ui::kClassComboBox, field.controlId,
                    code == "CMc" || code == "E07" ? kCbsSort : 0, controlRect, nullptr);
                field.filters.push_back({kCbnEditChange, kActionComboText});
                if (code == "E07") {
                    field.filters.push_back({kCbnSelChange, kActionCustomer});
                    field.filters.push_back({kCbnSelEndCancel, kActionCustomerCancel});
                }
                break;
            case CFieldDef::kClassNumberEdit:
                if (def->m_nValueKind == 5) {
                    add(ui::kClassEdit, field.controlId, nt351 ? 0 : kEsMultiline | kEsRight,
                        controlRect, nullptr);
                    field.exchangeKind = code == "CMx" || code == "CMX"   ? kExchangeAmountOrBlank
                                         : code == "VA2" || code == "Va2" ? kExchangeRate
                                                                          : kExchangeAmount;
                } else {
                    const bool listCheck = m_bAccountCheck && !m_nAccountCheckId && code == "ACT";
                    if (listCheck) m_nAccountFieldId = field.controlId;
                    add(ui::kClassEdit, field.controlId, 0, controlRect, nullptr);
                    field.exchangeKind = kExchangeText;
                    if (listCheck) {
                        m_nAccountCheckId = NextFieldId();
                        const std::string caption = S(kAccountCheckCaption);
                        add(ui::kClassButton, m_nAccountCheckId, kBsOwnerDraw | kWsTabStopStyle,
                            ui::Rect{controlRect.right, controlRect.top,
                                     controlRect.right + kCheckButtonSize,
                                     controlRect.top + kCheckButtonSize},
                            &caption);
                    }
                }
                field.filters.push_back({kEnChange, kActionEdit});
                break;
            default:
                add(ui::kClassEdit, field.controlId, 0, controlRect, nullptr);
                break;
        }
        if (code == "AMT" && def->m_nValueKind == 5) {
            const int below = controlRect.bottom + kButtonGap;
            if (m_bLineItems && !m_nLineItemId) {
                m_nLineItemId = NextFieldId();
                const std::string caption = S(kLineItemsCaption);
                add(ui::kClassButton, m_nLineItemId, ui::kWsDisabled | kWsTabStopStyle,
                    ui::Rect{controlRect.left, below, controlRect.right,
                             below + kLineItemButtonHeight},
                    &caption);
            } else if (m_bVatTotal && !m_nTotalId) {
                m_nTotalLabelId = NextFieldId();
                const std::string caption = taxInclusive ? "Amount" : "Total";
                const int labelBelow = labelRect.bottom + kButtonGap;
                add(ui::kClassStatic, m_nTotalLabelId, 0,
                    ui::Rect{labelRect.left, labelBelow, labelRect.right,
                             labelBelow + def->m_nLabelHeight},
                    &caption);
                m_nTotalId = NextFieldId();
                add(ui::kClassEdit, m_nTotalId, nt351 ? 0 : kEsMultiline | kEsRight,
                    ui::Rect{controlRect.left, below, controlRect.right,
                             below + def->m_nControlHeight},
                    nullptr);
            }
        }
        if (AmongCodes(code, {"VA2", "AMT", "E01", "VAT", "E21", "Va2", "E23", "E04"}))
            m_mapIdByCode[code] = field.controlId;
        fields.push_back(std::move(field));
    }
    items.assign(builder.m_arrItems.begin(), builder.m_arrItems.end());
    m_nContentBottom = bottom + kContentMargin;
    return m_nContentBottom;
}

bool CTransEntryDlg::OnInitDialog() {
    const CZOVgui32App* app = TheApp();
    const bool credit = m_pPage->m_pOwner && m_pPage->m_pOwner->m_cPaymentKind == 'C';
    const bool addressOption = !app || app->m_bAddressFields != 0;
    for (PageField& field : fields) {
        PageControl* input = Control(field.controlId);
        if (!input) continue;
        const std::string& code = field.def->m_strCode;
        if ((StartsWith00(code) && input->classAtom == ui::kClassEdit) ||
            (m_nAccountCheckId && field.controlId != m_nAccountFieldId))
            input->enabled = false;
        if (code == "CMc") input->limit = kClerkLimit;
        if (code == "VA2" && input->classAtom == ui::kClassComboBox) input->limit = kVatLimit;
        if (code == "E07") {
            input->limit = kCustomerLimit;
            FillCustomerDropDown(field);
        }
        if (credit && !addressOption && IsAddressCode(code)) {
            input->visible = false;
            if (PageControl* label = Control(field.labelId))
                label->visible = label->enabled = false;
        }
    }
    if (PageControl* button = Control(m_nLineItemId)) button->enabled = false;
    if (PageControl* total = Control(m_nTotalId)) total->enabled = false;
    const CMainFrame* frame = app ? app->MainFrame() : nullptr;
    const int threshold =
        frame && frame->Settings().m_bSmallScreen ? kSmallPageMinHeight : kPageMinHeight;
    m_bHasScrollBar = m_nContentBottom > threshold;
    if (m_bHasScrollBar) {
        m_nContentHeight = dialogUnitsToPixelsY(m_nContentBottom);
        m_nScrollLimit = m_nContentHeight - dialogUnitsToPixelsY(kPageMinHeight);
    }
    ClearFields();
    m_bInitialised = true;
    return true;
}

void CTransEntryDlg::ShowPage(bool show, CTransactionDef* page) {
    if (!show) {
        m_bVisible = m_bEnabled = false;
        ClearFields();
        return;
    }
    if (m_bShared && page && page != m_pPage) m_pPage = page;
    m_bVisible = m_bEnabled = true;
    focusedId = 0;
    for (const PageField& field : fields) {
        const PageControl* input = Control(field.controlId);
        if (input && input->enabled && !StartsWith00(field.def->m_strCode)) {
            focusedId = field.controlId;
            break;
        }
    }
}

void CTransEntryDlg::ClearFields() {
    m_bConverted = false;
    for (PageField& field : fields) {
        PageControl* input = Control(field.controlId);
        if (!input) continue;
        const std::string& code = field.def->m_strCode;
        if (StartsWith00(code)) {
            input->enabled = code == "000";
        } else if (m_nAccountCheckId) {
            input->enabled = field.controlId == m_nAccountFieldId;
        } else {
            const PageControl* label = Control(field.labelId);
            input->enabled = !label || label->enabled;
        }
        if (input->classAtom == ui::kClassButton && code != "000") input->checked = false;
        field.amount = 0;
        field.text.clear();
        if (field.def->m_nValueKind == 2 && (code == "E08" || code == "cMo")) {
            const win32::clock::LocalDateTime now = win32::clock::local_now();
            const int format = StationDateFormat();
            field.text = format == 2   ? SFormat(kDateFormatYmd, {now.year, now.month, now.day})
                         : format == 1 ? SFormat(kDateFormatMdy, {now.day, now.month, now.year})
                                       : SFormat(kDateFormatMdy, {now.month, now.day, now.year});
        } else if (code == "E06" && m_pView) {
            if (const CTransRecord* record = BaseView()->GetCurrentRecord()) {
                const std::string header = Trimmed(record->m_strHeader[3]);
                const std::size_t blank = header.find_last_of(' ');
                field.text = blank == std::string::npos ? header : header.substr(blank + 1);
            }
        }
        if (input->classAtom == ui::kClassComboBox && code != "CMc") {
            input->selected = code == "VA2" && !input->entries.empty() ? 0 : -1;
            input->text = input->selected == 0 ? input->entries[0] : std::string();
        }
    }
    if (PageControl* total = Control(m_nTotalId)) {
        m_total = 0;
        total->enabled = false;
    }
    DoDataExchange(false);
    if (PageControl* button = Control(m_nLineItemId)) button->enabled = false;
    m_strRawTrack.clear(), m_strSwipedAccount.clear(), m_strDebitTrack.clear();
}

void CTransEntryDlg::OnVScroll(int code, int position) {
    int next = m_nScrollPos;
    switch (code) {
        case kSbLineUp:
            next -= std::min(m_nScrollPos, kScrollLine);
            break;
        case kSbLineDown:
            next += std::min(m_nScrollLimit - m_nScrollPos, kScrollLine);
            break;
        case kSbPageUp:
        case kSbTop:
            next = 0;
            break;
        case kSbPageDown:
        case kSbBottom:
            next = m_nScrollLimit;
            break;
        case kSbThumbPosition:
            next = position;
            break;
        default:
            return;
    }
    m_nScrollPos = next;
}

PageControl* CTransEntryDlg::Control(int id) {
    if (!id) return nullptr;
    const auto it = controls.find(id);
    return it == controls.end() ? nullptr : &it->second;
}

PageField* CTransEntryDlg::FieldOfControl(int controlId) {
    for (PageField& field : fields)
        if (field.controlId == controlId) return &field;
    return nullptr;
}

PageField* CTransEntryDlg::FieldByCode(const std::string& code) {
    for (PageField& field : fields)
        if (field.def->m_strCode == code) return &field;
    return nullptr;
}

bool CTransEntryDlg::IsNumberField(const PageField& field) const {
    return field.exchangeKind == kExchangeAmount || field.exchangeKind == kExchangeAmountOrBlank ||
           field.exchangeKind == kExchangeRate;
}

void CTransEntryDlg::FilterText(PageControl& control) {
    bool removed = false;
    for (std::size_t at = control.text.find_first_of("\"~"); at != std::string::npos;
         at = control.text.find_first_of("\"~")) {
        control.text.erase(at, 1);
        ++beeps;
        removed = true;
    }
    if (removed) StationMessageBox(kInvalidCharacters, win32::kMbOk | win32::kMbIconWarning);
}

bool CTransEntryDlg::CheckNumber(PageField& field, PageControl& control) {
    Cents value = 0;
    const int format = StationAmountFormat();
    if (field.exchangeKind == kExchangeRate) {
        if (ParseRateText(control, value)) return true;
        ShowMessage(RateFormatMessage(format));
    } else {
        if (ParseAmountText(control, value)) return true;
        ShowMessage(AmountFormatMessage(format));
    }
    focusedId = control.id;
    return false;
}

bool CTransEntryDlg::OnCommand(int controlId, int notification) {
    PageField* field = FieldOfControl(controlId);
    PageControl* control = Control(controlId);
    if (!field || !control) return false;
    for (const auto& [code, action] : field->filters) {
        if (code != notification) continue;
        switch (action) {
            case kActionEdit:
                if (IsNumberField(*field))
                    CheckNumber(*field, *control);
                else
                    FilterText(*control);
                break;
            case kActionComboText:
                if (field->def->m_strCode == "VA2") {
                    PageField rate = *field;
                    rate.exchangeKind = kExchangeRate;
                    CheckNumber(rate, *control);
                } else {
                    FilterText(*control);
                }
                break;
            case kActionCustomer:
            case kActionCustomerCancel: {
                if (field->def->m_strCode != "E07" || control->selected < 0 ||
                    control->selected >= static_cast<int>(control->entries.size()))
                    break;
                const std::string entry =
                    control->entries[static_cast<std::size_t>(control->selected)];
                control->selected = -1;
                const std::size_t star = entry.find('*');
                if (star == std::string::npos) break;
                m_strCustomerId = Trimmed(entry.substr(star + 1));
                if (!m_strCustomerId.empty()) postedCustomerIds.push_back(controlId);
                break;
            }
            default:
                break;
        }
        return true;
    }
    return false;
}

void CTransEntryDlg::OnShowCustomerId(int controlId) {
    if (PageControl* control = Control(controlId)) control->SetWindowText(m_strCustomerId);
}

bool CTransEntryDlg::DoDataExchange(bool save) {
    ui::CDataExchange dx(save, [this](int id) -> ui::CEditText* { return Control(id); });
    for (PageField& field : fields) {
        if (!field.controlId || field.exchangeKind == kExchangeNone) continue;
        const std::string& code = field.def->m_strCode;
        switch (field.exchangeKind) {
            case kExchangeText:
                if (field.def->m_nValueKind == 0 && code == "EXP") {
                    DDX_ExpiryDateRecent(dx, field.controlId, field.text);
                } else if (field.def->m_nValueKind == 0 && code == "ACT") {
                    DDX_AccountNumber(dx, field.controlId, field.text);
                } else if (field.def->m_nValueKind == 2) {
                    DDX_DateText(dx, field.controlId, field.text);
                } else if (PageControl* control = Control(field.controlId)) {
                    if (save)
                        field.text = control->text;
                    else
                        control->SetWindowText(field.text);
                }
                if (!StartsWith00(code))
                    if (PageControl* control = Control(field.controlId))
                        control->limit =
                            static_cast<std::size_t>(std::max<int>(0, field.def->m_nMaxLength));
                break;
            case kExchangeAmount:
                DDX_Amount(dx, field.controlId, field.amount);
                break;
            case kExchangeAmountOrBlank:
                DDX_AmountOrBlank(dx, field.controlId, field.amount);
                break;
            case kExchangeRate:
                DDX_Rate(dx, field.controlId, field.amount);
                break;
            default:
                break;
        }
        if (dx.Failed()) {
            focusedId = dx.FailedControl();
            return false;
        }
    }
    if (m_nTotalId) DDX_Amount(dx, m_nTotalId, m_total);
    if (dx.Failed()) focusedId = dx.FailedControl();
    return !dx.Failed();
}

void CTransEntryDlg::FillClerkCombo() {
    PageField* field = FieldByCode("CMc");
    PageControl* combo = field ? Control(field->controlId) : nullptr;
    if (!combo || combo->classAtom != ui::kClassComboBox) return;
    combo->entries.clear();
    const CZOVgui32App* app = TheApp();
    if (app && app->MainFrame()) combo->entries = app->MainFrame()->Settings().m_arrClerks;
    combo->selected = -1;
}

void CTransEntryDlg::ShowAddressFields(bool show) {
    for (PageField& field : fields) {
        PageControl* input = Control(field.controlId);
        PageControl* label = Control(field.labelId);
        if (!input || !label || !IsAddressCode(field.def->m_strCode)) continue;
        input->visible = label->visible = label->enabled = show;
    }
    ClearFields();
}

}  // namespace station
