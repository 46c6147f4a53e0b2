// The page window filled from a swipe or a stored transaction, its account check, and the
// amounts of purchase-card pages.
#include <cmath>
#include <cstdlib>

#include "common/account_checks.h"
#include "form/form_view.h"
#include "form/trans_entry_dlg.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

bool StartsWith00(const std::string& code) { return code.rfind("00", 0) == 0; }

bool Among(const std::string& code, std::initializer_list<const char*> codes) {
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsPurchaseCard(const std::string& letters) {
    return letters.find('v') != std::string::npos || letters.find('m') != std::string::npos;
}

// A cell of the line-item list read as a number ("," as the decimal point too).
double CellNumber(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return std::strtod(text.c_str(), nullptr);
}

Cents RoundCents(double cents) { return static_cast<Cents>(std::llround(cents)); }

}  // namespace

bool CTransEntryDlg::EnabledAsLabel(const PageField& field) {
    const PageControl* label = Control(field.labelId);
    return !label || label->enabled;
}

bool CTransEntryDlg::EnabledByRule(const PageField& field, const std::string& cardLetters) {
    const std::string& restriction = field.def->m_strRestriction;
    if (restriction.find_first_of("vm") == std::string::npos) return EnabledAsLabel(field);
    if (!IsPurchaseCard(cardLetters)) return false;
    return restriction.find(cardLetters) != std::string::npos && EnabledAsLabel(field);
}

void CTransEntryDlg::ApplyVatTotalRule() {
    if (!m_bVatTotal) return;
    if (PageField* amount = FieldByCode("AMT"))
        if (PageControl* input = Control(amount->controlId)) input->enabled = true;
    if (PageControl* total = Control(m_nTotalId)) total->enabled = false;
}

void CTransEntryDlg::ApplyPurchaseCardState(const std::string& account) {
    if (!m_bLineItems) return;
    std::string name;
    const std::string letters = GetCardType(Trimmed(account), name);
    const bool purchase = IsPurchaseCard(letters);
    if (PageControl* button = Control(m_nLineItemId)) button->enabled = purchase;
    if (!m_pView) return;
    if (purchase) m_pView->SetupLineItemColumns(letters.find('v') != std::string::npos);
    m_pView->ShowLineItems(purchase);
}

void CTransEntryDlg::OnCheckAccount() {
    PageControl* account = Control(m_nAccountFieldId);
    if (!account) return;
    const std::string text = Trimmed(account->text);
    auto refuse = [&] {
        focusedId = account->id;
        account->selectionStart = 0;
        account->selectionEnd = account->text.size();
    };
    if (text.size() <= 5) {
        StationMessageBox(kShortAccountText, win32::kMbOk | win32::kMbIconWarning);
        refuse();
        return;
    }
    std::string value;
    if (!ValidateAccountControl(*account, value)) {
        ShowMessage(kAccountMessage);
        refuse();
        return;
    }
    std::string name;
    const std::string letters = GetCardType(text, name);
    if (m_bAccountCheck) ApplyPurchaseCardState(text);
    for (PageField& field : fields) {
        PageControl* input = Control(field.controlId);
        if (!input) continue;
        const std::string& code = field.def->m_strCode;
        if (StartsWith00(code))
            input->enabled = code == "000";
        else if (field.controlId == m_nAccountFieldId)
            input->enabled = false;
        else
            input->enabled =
                m_bAccountCheck ? EnabledByRule(field, letters) : EnabledAsLabel(field);
    }
    if (PageControl* check = Control(m_nAccountCheckId)) check->enabled = false;
    if (m_bAccountCheck) ApplyVatTotalRule();
}

void CTransEntryDlg::FillFromSwipe(int swipeType, int listKind) {
    if (swipeType == 3 && (listKind == 0 || listKind == 1)) return;
    if (!m_pView) return;
    const CCardTrackData& card = m_pView->m_cardData;
    const CDriverLicenseData& licence = m_pView->m_licenseData;
    const bool cardSwipe = swipeType == 1;
    if (listKind == 0 && cardSwipe) {
        if (PageControl* account = Control(m_nAccountFieldId); account && !account->enabled) return;
        if (m_bAccountCheck) ApplyPurchaseCardState(card.m_strAccount);
    }
    std::string name;
    const std::string letters = GetCardType(card.m_strAccount, name);
    int firstEnabled = 0, firstAmount = 0;
    for (PageField& field : fields) {
        PageControl* input = Control(field.controlId);
        if (!input) continue;
        const std::string& code = field.def->m_strCode;
        const int type = field.def->m_nValueKind;
        if (listKind == 0 && cardSwipe) {
            if (StartsWith00(code))
                input->enabled = code == "000";
            else if (field.controlId != m_nAccountFieldId)
                input->enabled =
                    m_bAccountCheck ? EnabledByRule(field, letters) : EnabledAsLabel(field);
            if (type == 0 && code == "ACT") {
                input->SetWindowText(card.m_strAccount);
                if (PageControl* check = Control(m_nAccountCheckId)) check->enabled = false;
            } else if (type == 0 && code == "EXP") {
                input->SetWindowText(card.GetExpiryMMYY());
            } else if (type == 1 && Among(code, {"CMN", "CMk", "Cmn", "E10", "005"})) {
                input->SetWindowText(card.GetName());
            }
        } else if (listKind == 1 && cardSwipe) {
            if (type == 0 && (code == "EXP" || code == "007")) {
                input->SetWindowText(card.GetExpiryMMYY());
            } else if (type == 0 && (code == "ACT" || code == "006")) {
                input->SetWindowText(card.m_strAccount);
            } else if (type == 1 && Among(code, {"CMN", "CMk", "Cmn", "E10", "005"})) {
                std::string holder = card.GetName();
                if (code != "005") {
                    holder = Trimmed(holder);
                    if (field.def->m_nMaxLength > 0)
                        holder =
                            holder.substr(0, static_cast<std::size_t>(field.def->m_nMaxLength));
                }
                input->SetWindowText(holder);
            }
        } else if (listKind == 2 && !cardSwipe) {
            if (type == 2 && code == "DOB")
                input->SetWindowText(licence.GetBirthDate());
            else if (type == 1 && Among(code, {"DLN", "DLn", "DL1", "DLi", "DLI"}))
                input->SetWindowText(licence.GetLicenseNumber());
            else if (type == 1 && Among(code, {"CMN", "CMk", "Cmn", "E10"}))
                input->SetWindowText(licence.GetName());
        } else if (listKind == 2 && cardSwipe) {
            if (type == 1 && Among(code, {"CMN", "CMk", "Cmn", "E10"}))
                input->SetWindowText(card.GetName());
        }
        if (input->enabled && !firstEnabled) firstEnabled = field.controlId;
        if (input->enabled && code == "AMT" && !firstAmount) firstAmount = field.controlId;
    }
    if (listKind == 0 && cardSwipe && m_bAccountCheck) ApplyVatTotalRule();
    if (cardSwipe) {
        if (listKind == 0) {
            m_strRawTrack = card.m_strTrack1 + card.m_strTrack2;
        } else if (listKind == 1) {
            m_strDebitTrack = card.m_strTrack1 + card.m_strTrack2;
            m_strSwipedAccount = card.m_strAccount;
            m_strRawTrack = card.m_strTrack2;
        }
    }
    focusedId = firstAmount ? firstAmount : firstEnabled;
}

void CTransEntryDlg::LoadRecord(int mode, const CListTransaction& stored) {
    const CZOVgui32App* app = TheApp();
    const CMainFrame* frame = app ? app->MainFrame() : nullptr;
    const bool offLine = frame && frame->Settings().m_bOffLineMode;
    auto storedValue = [&](const PageField& field) {
        const auto it = stored.m_mapCells.find(field.def->m_strLabel);
        return it == stored.m_mapCells.end() ? std::string() : it->second;
    };
    std::string letters, name;
    if (m_bAccountCheck)
        if (const PageField* account = FieldByCode("ACT"))
            letters = GetCardType(storedValue(*account), name);
    const bool setStates = mode == 3 || (mode == 1 && !offLine);
    const std::string& pageCode = m_pPage->m_strCode;
    int firstEnabled = 0;
    for (PageField& field : fields) {
        PageControl* input = Control(field.controlId);
        const std::string& code = field.def->m_strCode;
        if (!input || (StartsWith00(code) && code != "005")) continue;
        if (setStates) {
            if (Among(pageCode, {"C2", "CR", "CX"})) {
                input->enabled = Among(code, {"APV", "RF0", "RF1"});
            } else if (Among(code, {"ACT", "EXP", "005"}) || field.def->m_nFieldIndex == 0 ||
                       field.def->m_nFieldIndex == 1) {
                input->enabled = false;
            } else {
                input->enabled =
                    m_bAccountCheck ? EnabledByRule(field, letters) : EnabledAsLabel(field);
                if (mode == 1 && code == "AMT") input->enabled = false;
            }
            if (PageControl* check = Control(m_nAccountCheckId)) check->enabled = false;
        }
        const std::string value = storedValue(field);
        if (input->classAtom == ui::kClassButton) {
            input->checked = value == "Y";
        } else if (input->classAtom == ui::kClassComboBox) {
            input->text = value;
            input->selected = -1;
            if (!value.empty())
                for (std::size_t i = 0; i < input->entries.size(); ++i)
                    if (input->entries[i] == value) input->selected = static_cast<int>(i);
        } else {
            input->SetWindowText(value);
        }
        if (input->enabled && !firstEnabled) firstEnabled = field.controlId;
    }
    m_strRawTrack = "%" + stored.m_strOther;
    if (m_bLineItems && Control(m_nLineItemId) && IsPurchaseCard(letters)) {
        Control(m_nLineItemId)->enabled = true;
        if (m_pView) {
            const bool visa = letters.find('v') != std::string::npos;
            m_pView->SetupLineItemColumns(visa);
            if (!stored.m_arrLines.empty()) m_pView->LoadLineItems(stored.m_arrLines, visa);
        }
    }
    m_bConverted = false;
    if (m_pView && mode == 3) {
        m_pView->m_status.AddMessage(kConvertedFrom + Upper(stored.m_strColumn1));
        m_bConverted = true;
    }
    if (m_pView) {
        CStatusDlg& status = m_pView->m_status;
        const std::string& result = stored.m_strColumn0;
        const std::string& answer = stored.m_strMore[3];
        auto holds = [&](unsigned id) {
            const std::string word = S(id);
            return !word.empty() && result.find(word) != std::string::npos;
        };
        if (holds(12010)) {
            std::string approval, reference;
            status.ShowApprovalText("Y" + answer, approval, reference);
            status.AddMessage(stored.m_strMore[4] + "   " + stored.m_strMore[5]);
        } else if (holds(12011)) {
            status.AddMessage(S(kDeclinedText) + (answer.empty() ? answer : answer.substr(1)));
        } else if (holds(12013)) {
            status.AddMessage(Upper(S(12013)));
        } else if (holds(12012)) {
            status.AddMessage(Upper(S(12012)));
        }
    }
    focusedId = firstEnabled;
    if (!focusedId && m_pView)
        focusedId = m_pView->m_submit.enabled  ? kSubmitButtonId
                    : m_pView->m_clear.enabled ? kClearButtonId
                                               : 0;
}

void CTransEntryDlg::OnLineItems() {
    if (!m_bLineItems || !m_nAccountFieldId || !m_pView) return;
    m_pView->m_lineItems.countAtOpen = m_pView->LineItemCount();
    const PageControl* account = Control(m_nAccountFieldId);
    std::string name;
    const std::string letters = GetCardType(Trimmed(account ? account->text : ""), name);
    const char kind = letters.find('v') != std::string::npos   ? 'v'
                      : letters.find('m') != std::string::npos ? 'm'
                                                               : '\0';
    if (!kind) return;
    if (m_pView->runLineItemDialog) m_pView->runLineItemDialog(*this, kind);
    m_pView->ShowLineItems(true);
    if (m_pView->m_bLineItemTotal) RecalcTotals();
}

void CTransEntryDlg::RecalcTotals() {
    auto amountOf = [&](const std::string& code, bool rate = false) -> Cents {
        const auto it = m_mapIdByCode.find(code);
        PageControl* control = it == m_mapIdByCode.end() ? nullptr : Control(it->second);
        Cents value = 0;
        if (!control) return 0;
        if (!(rate ? ParseRateText(*control, value) : ParseAmountText(*control, value))) return 0;
        return value;
    };
    auto write = [&](const std::string& code, Cents value) {
        const auto it = m_mapIdByCode.find(code);
        if (it == m_mapIdByCode.end()) return;
        if (PageControl* control = Control(it->second)) SetAmountText(*control, value);
    };
    if (m_bVatTotal) {
        const Cents rate = amountOf("VA2", true), amount = amountOf("AMT");
        const CZOVgui32App* app = TheApp();
        const double r = static_cast<double>(rate) / 100.0;
        Cents total = 0, vat = 0;
        if (app && app->m_bTaxInclusive == 1) {
            total = RoundCents(static_cast<double>(amount) / (1.0 + r * 0.01));
            vat = amount - total;
        } else {
            vat = RoundCents(r * static_cast<double>(amount) * 0.01);
            total = amount + vat;
        }
        m_total = total;
        if (PageControl* field = Control(m_nTotalId)) SetAmountText(*field, total);
        write("VAT", vat);
        return;
    }
    if (!m_mapIdByCode.count("E21") || !m_mapIdByCode.count("Va2") || !m_mapIdByCode.count("E23"))
        return;
    const Cents e21 = amountOf("E21");
    const Cents e23 = RoundCents(static_cast<double>(amountOf("Va2", true)) / 100.0 *
                                 static_cast<double>(e21) * 0.01);
    write("E23", e23);
    if (!m_pView || !m_pView->m_bLineItemTotal || m_pView->m_lineItems.rows.empty()) return;
    double sum11 = 0, sum9 = 0;
    for (const auto& row : m_pView->m_lineItems.rows) {
        if (row.size() > 11) sum11 += CellNumber(row[11]);
        if (row.size() > 9) sum9 += CellNumber(row[9]);
    }
    const Cents e01 = RoundCents(sum11 * 100.0) + e23;
    write("E01", e01);
    write("AMT", e01 - amountOf("E04") + RoundCents(sum9 * 100.0) + e21);
}

}  // namespace station
