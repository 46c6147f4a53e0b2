// The request text of a transaction page: every field read and normalised, the required and
// length checks, the clerk's questions, the receipt fields and, for a swiped debit card, the PIN
// block from the PIN pad.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "common/card_swipe.h"
#include "common/records.h"
#include "form/form_view.h"
#include "form/trans_entry_dlg.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "zovapi.h"

namespace station {
namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Every character of a card number but the last four as "X": the receipt and the status
// window never show more.
std::string MaskedAccount(const std::string& account) {
    if (account.size() <= 4) return account;
    return std::string(account.size() - 4, 'X') + account.substr(account.size() - 4);
}

std::string LastFour(const std::string& text) {
    return text.size() <= 4 ? text : text.substr(text.size() - 4);
}

unsigned PinResultMessage(int result) {
    switch (result) {
        case -1:
            return kPinNoAnswer;
        case -2:
            return kPinNoSession;
        case -4:
            return kPinRefused;
        case -5:
            return kPinCancelled;
        case -6:
            return kPinTimeOut;
        default:
            return kPinFailed;
    }
}

std::string FieldMessage(const char* picture, const std::string& label, unsigned length) {
    char text[256];
    std::snprintf(text, sizeof text, picture, label.c_str(), length);
    return text;
}

// The code at a position of the layout text (codes separated by commas).
std::string LayoutCode(const std::string& layout, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = layout.find(',', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return Trimmed(layout.substr(start, layout.find(',', start) - start));
}

// A card number never goes onto the receipt as an extra field in the clear.
std::string ExtraValue(const std::string& fieldCode, const std::string& text) {
    return fieldCode == "ACT" ? MaskedAccount(Trimmed(text)) : text;
}

}  // namespace

bool CTransEntryDlg::IsRequiredForCard(const std::string& cardName, const std::string& cardLetters,
                                       const std::string& restriction) {
    if (restriction.find('0') != std::string::npos) return true;
    if (!cardName.empty())
        return restriction.find_first_of(cardLetters) != std::string::npos && !cardLetters.empty();
    return restriction.find_first_of("VvMmAaDd") == std::string::npos;
}

bool CTransEntryDlg::SplitMicrLine() {
    PageField* micr = FieldByCode("CHM");
    PageField* number = FieldByCode("Ckn");
    PageControl* micrControl = micr ? Control(micr->controlId) : nullptr;
    PageControl* numberControl = number ? Control(number->controlId) : nullptr;
    if (!micrControl || !numberControl) return false;
    const std::string text = Trimmed(micrControl->text);
    const std::size_t a = text.find('A');
    if (a == std::string::npos) return false;
    std::string rest = text.substr(a + 1);
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size()
                                                                   : rest.find_first_not_of(' '));
    if (rest.empty()) return false;
    micrControl->SetWindowText(text.substr(0, a + 1));
    numberControl->SetWindowText(rest);
    return true;
}

// What the steps of one request build share.
struct CTransEntryDlg::RequestBuild {
    CZOVgui32App* app = nullptr;
    CMainFrame* frame = nullptr;
    StationUi* ui = nullptr;
    bool multiUser = false;
    CPageSet* set = nullptr;
    bool credit = false, debit = false, check = false, pinDebit = false;
    std::string cardLetters, cardName;
    // The receipt's record and the codes of its two extra fields.
    CTransRecord* record = nullptr;
    std::string firstExtra, secondExtra;
    Cents total = 0;
    bool addressData = false;
    PageControl* totalControl = nullptr;
    std::string displayName;
    std::vector<std::string> values;

    void Status(unsigned id) const {
        if (ui) ui->SetStatusPane(S(id));
    }
};

bool CTransEntryDlg::Refuse(int controlId) {
    focusedId = controlId;
    return false;
}

bool CTransEntryDlg::BuildRequest(std::string& request) {
    RequestBuild b;
    b.app = TheApp();
    b.frame = b.app ? b.app->MainFrame() : nullptr;
    b.ui = b.app ? b.app->Ui() : nullptr;
    b.multiUser = b.frame && b.frame->Settings().m_bMultiUser;
    b.set = m_pPage->m_pOwner;
    const char payment = b.set ? b.set->m_cPaymentKind : '-';
    b.credit = payment == 'C', b.debit = payment == 'D', b.check = payment == 'G';
    const std::string& layout = m_pPage->m_strLayoutKey;
    const std::string& code = m_pPage->m_strCode;

    if (!DoDataExchange(true)) return false;
    if (b.check && code == "G1" && Has(layout, "CHM") && Has(layout, "Ckn") && SplitMicrLine() &&
        !DoDataExchange(true))
        return false;

    b.pinDebit = b.debit && !Has(layout, "EXP");
    if (b.pinDebit && !FetchPinPadKeys(b)) return false;

    if (b.credit) {
        if (PageField* account = FieldByCode("ACT"))
            if (PageControl* control = Control(account->controlId))
                b.cardLetters = GetCardType(Trimmed(control->text), b.cardName);
    }

    b.values = {code};
    b.record = m_pView ? &m_pView->m_record : nullptr;
    if (!b.check && b.record) {
        b.record->Clear();
        b.record->m_nCount = m_pView->ReceiptCount();
        b.record->m_strField[16] = Upper(m_pPage->m_strName);
        b.firstExtra = Has(layout, "CMc") ? "CMc"
                       : layout.find(',') != std::string::npos && layout.find(',') > 0
                           ? LayoutCode(layout, 0)
                           : std::string();
        b.secondExtra = Has(layout, "CMM")                                   ? "CMM"
                        : std::count(layout.begin(), layout.end(), ',') >= 2 ? LayoutCode(layout, 1)
                                                                             : std::string();
    }

    for (const auto& def : m_pPage->m_arrFields) {
        if (!def) continue;
        const std::string& fieldCode = def->m_strCode;
        PageField* field = nullptr;
        for (PageField& f : fields)
            if (f.def == def.get()) field = &f;
        PageControl* control = field ? Control(field->controlId) : nullptr;
        if (fieldCode.rfind("00", 0) == 0) {
            if (control && fieldCode == "005") b.displayName = control->text;
            if (control && fieldCode == "004") b.totalControl = control;
            continue;
        }
        std::string value;
        if (!FieldValue(b, def.get(), field, control, value)) return false;
        b.values.push_back(value);
    }

    if (b.debit) return FinishDebitRequest(b, request);
    request = RequestText(b.values);
    if (b.credit && !CheckCreditRequest(b, request)) return false;
    request += "\n";
    return true;
}

bool CTransEntryDlg::FetchPinPadKeys(RequestBuild& b) {
    if (Trimmed(m_strRawTrack).empty()) {
        ShowMessage(kSwipeDebitFirst);
        return false;
    }
    if (!b.frame || b.frame->CardReader() == 0) {
        ShowMessage(kNoPinPad);
        return false;
    }
    b.Status(kQueryRunning);
    EngineRequest keyRequest(RequestText({"UI", "22", "D"}), kWorkingKeyAnswerSize, nullptr);
    if (b.app->SendEngineRequest(keyRequest.block(), false) != 0) {
        if (!b.multiUser) ShowMessage(kQueryRefused, win32::kMbOk);
        b.Status(kQueryDone);
        return false;
    }
    std::string answer = keyRequest.Answer();
    answer.erase(answer.find_last_not_of(" \t\r\n") + 1);
    if (answer.size() == 17) {
        b.frame->SetPinPadKeys(answer.substr(1), b.frame->MasterKeyIndex());
    } else if (answer.size() == 18 && std::isdigit(static_cast<unsigned char>(answer[17]))) {
        b.frame->SetPinPadKeys(answer.substr(1, 16), answer[17] - '0');
    } else {
        ShowMessage(kNoWorkingKey);
        b.Status(kQueryDone);
        return false;
    }
    b.Status(kQueryDone);
    if (b.frame->MasterKeyIndex() >= 0)
        zovSerDevSelectMasterKey(b.frame->CardReader(), b.frame->MasterKeyIndex());
    return true;
}

bool CTransEntryDlg::FieldValue(RequestBuild& b, const CFieldDef* def, PageField* field,
                                PageControl* control, std::string& value) {
    const std::string& fieldCode = def->m_strCode;
    if (def->m_bDisplay && field && control) {
        const std::string label = Upper(field->messageLabel);
        switch (def->m_nControlClass) {
            case CFieldDef::kClassNumberButton:
                value = control->checked ? "Y" : "N";
                break;
            case CFieldDef::kClassNumberCombo:
                value = Trimmed(control->text);
                if (def->m_bRequired && value.empty()) {
                    ShowMessage(kPickRequired, win32::kMbOk | win32::kMbIconWarning, {label});
                    return Refuse(control->id);
                }
                if (!b.check && b.record && fieldCode == b.firstExtra) {
                    b.record->m_strField[12] = def->m_strLabel;
                    b.record->m_strField[8] = value;
                }
                break;
            default: {
                const bool number = def->m_nValueKind == 5;
                if (number) {
                    const bool typed = !Trimmed(control->text).empty();
                    if (field->exchangeKind == kExchangeRate) {
                        value = FormatRate(field->amount);
                        SetRateText(*control, field->amount);
                    } else if (field->exchangeKind == kExchangeAmountOrBlank) {
                        value = field->amount == 0 && !typed ? std::string()
                                                             : FormatAmount(field->amount);
                        if (!value.empty()) SetAmountText(*control, field->amount);
                    } else {
                        value = FormatAmount(field->amount);
                        SetAmountText(*control, field->amount);
                    }
                    const bool amount = fieldCode == "AMT";
                    if ((b.debit || b.credit) && amount) {
                        if (b.debit) b.total += field->amount;
                        if (b.record) b.record->m_strField[7] = value;
                        if (field->amount == 0 &&
                            ShowMessage(kAskZeroAmount, win32::kMbYesNo | win32::kMbIconQuestion) ==
                                win32::kIdYes)
                            return Refuse(control->id);
                    } else if (b.debit && fieldCode == "AMN") {
                        b.total += field->amount;
                        if (b.record) b.record->m_strField[10] = value;
                    }
                } else if (def->m_nValueKind == 0 && fieldCode == "EXP" &&
                           !Trimmed(field->text).empty()) {
                    const std::string typed = Trimmed(field->text);
                    if (b.check) {
                        value = typed;
                    } else {
                        if (b.credit && b.record) b.record->m_strField[1] = field->text;
                        value = typed.size() >= 4
                                    ? typed.substr(typed.size() - 2) + typed.substr(0, 2)
                                    : typed;
                        const std::string& track = b.credit ? m_strRawTrack : m_strDebitTrack;
                        if (!track.empty()) value += track.substr(1);
                    }
                } else {
                    value = field->text;
                    if (def->m_nValueKind == 0 && fieldCode == "ACT" && !Trimmed(value).empty()) {
                        const std::string account = Trimmed(value);
                        if (b.credit && b.record) {
                            std::string name;
                            GetCardType(account, name);
                            b.record->m_strField[5] = name;
                            b.record->m_strField[0] = MaskedAccount(account);
                        } else if (b.debit && m_strSwipedAccount.empty()) {
                            m_strSwipedAccount = account;
                        }
                    }
                }
                if (!b.check && b.record && fieldCode == b.firstExtra) {
                    b.record->m_strField[12] = def->m_strLabel;
                    b.record->m_strField[8] = ExtraValue(fieldCode, value);
                } else if (!b.check && b.record && fieldCode == b.secondExtra) {
                    b.record->m_strField[13] = def->m_strLabel;
                    b.record->m_strField[9] = ExtraValue(fieldCode, value);
                }
                const std::string checked =
                    fieldCode == "EXP" ? Trimmed(field->text) : Trimmed(value);
                if (def->m_bRequired && checked.empty() &&
                    IsRequiredForCard(b.cardName, b.cardLetters, def->m_strRestriction)) {
                    ShowMessage(kFieldRequired, win32::kMbOk | win32::kMbIconWarning, {label});
                    return Refuse(control->id);
                }
                const unsigned minimum = static_cast<unsigned>(std::max<int>(0, def->m_nMinLength));
                if (!checked.empty() && minimum && checked.size() < minimum) {
                    StationMessageBox(
                        FieldMessage(
                            def->m_nMinLength == def->m_nMaxLength ? kLengthExact : kLengthAtLeast,
                            label, minimum),
                        win32::kMbOk | win32::kMbIconWarning);
                    return Refuse(control->id);
                }
                if ((fieldCode == "ZIP" || fieldCode == "ADD") && !checked.empty())
                    b.addressData = true;
                break;
            }
        }
    } else if (!def->m_bDisplay) {
        if (fieldCode.rfind("ZZ", 0) == 0) {
            value = def->m_strLabel;
            value.erase(std::remove(value.begin(), value.end(), '\''), value.end());
        } else if (fieldCode == "CMz" && b.credit && def->m_bRequired) {
            const PageControl* button = Control(m_nLineItemId);
            if (button && button->enabled && m_pView) {
                const int count = m_pView->LineItemCount();
                if (count == 0) {
                    value = " 0";
                } else {
                    m_pView->ShowLineItems(true);
                    value = std::to_string(count);
                    if (value.size() == 1) value = " " + value;
                    if (value.size() > 2) value = value.substr(value.size() - 2);
                    m_pView->m_submission.carriesLineItems = true;
                }
            }
        }
    }
    return true;
}

bool CTransEntryDlg::FinishDebitRequest(RequestBuild& b, std::string& request) {
    const Cents fee = b.app ? static_cast<Cents>(std::llround(b.app->m_fItem58 * 100.0)) : 0;
    if (b.set && b.set->m_cProcessorKey == '4' &&
        (m_pPage->m_strCode == "D1" || m_pPage->m_strCode == "D3") && fee > 0) {
        char question[128];
        std::snprintf(question, sizeof question, kDebitFeeQuestion,
                      static_cast<double>(fee) / 100.0);
        if (StationMessageBox(question, win32::kMbOkCancel | win32::kMbIconWarning) != win32::kIdOk)
            return false;
        b.total += fee;
    }
    const std::string totalText = FormatAmount(b.total);
    if (b.totalControl) {
        b.totalControl->SetWindowText(totalText);
        b.totalControl->UpdateWindow();
    }
    if (b.record) {
        b.record->m_nKind = 1;
        b.record->m_strField[11] = totalText;
        b.record->m_strField[5] = S(kDebitCardName);
        b.record->m_strField[0] = LastFour(m_strSwipedAccount);
    }
    b.values.push_back(totalText);
    if (!b.pinDebit) {
        request = RequestText(b.values) + "\n";
        return true;
    }
    b.values.push_back(m_strSwipedAccount);
    b.values.push_back("");
    b.values.push_back(m_strDebitTrack.size() >= 2
                           ? m_strDebitTrack.substr(1, m_strDebitTrack.size() - 2)
                           : std::string());
    char pin[kPinBlockSize + 1] = {};
    if (b.ui) b.ui->BeginWaitCursor();
    const int result = zovSerDevGetPin(b.frame->CardReader(), m_strSwipedAccount.c_str(),
                                       totalText.c_str(), b.frame->WorkingKey().c_str(), 1, pin);
    if (b.ui) b.ui->EndWaitCursor();
    pin[kPinBlockSize] = '\0';
    if (result != 1) {
        ShowMessage(PinResultMessage(result));
        return false;
    }
    if (pin[0] == '\0') {
        ShowMessage(kPinEmpty);
        return false;
    }
    b.values.push_back(pin);
    request = RequestText(b.values) + "\n";
    return true;
}

bool CTransEntryDlg::CheckCreditRequest(RequestBuild& b, const std::string& request) {
    if (b.record) {
        b.record->m_nKind = 0;
        if (!m_strRawTrack.empty()) {
            b.record->m_nValue2 = 1;
            std::string name = b.displayName;
            if (Trimmed(name).empty()) {
                const std::size_t semi = m_strRawTrack.find(';');
                if (semi != 0) {
                    CCardTrackData track;
                    track.m_strTrack1 = m_strRawTrack.substr(0, semi);
                    track.ParseTracks();
                    name = track.GetName();
                } else {
                    name.clear();
                }
            }
            b.record->m_strField[6] = Upper(name);
        } else {
            b.record->m_nValue2 = 0;
            b.record->m_strField[6].clear();
        }
    }
    const ScreenKeys keys = m_pView ? m_pView->CurrentScreenKeys() : ScreenKeys{'-', '-', '-', '-'};
    const bool offLine = b.frame && b.frame->Settings().m_bOffLineMode;
    if (m_pPage->m_strCode == "CO" && !offLine && m_bConverted && m_pView && m_pView->review &&
        keys[1] == '4' && (keys[0] == 'D' || keys[0] == 'M' || keys[0] == 'P') &&
        m_pView->review->ExceedsOriginalAuth(request) &&
        StationMessageBox(kExceedsAuthQuestion, win32::kMbYesNo | win32::kMbIconQuestion) ==
            win32::kIdNo) {
        if (PageField* amount = FieldByCode("AMT")) return Refuse(amount->controlId);
        return false;
    }
    if ((keys[1] == 'A' || keys[1] == '9') && b.addressData && b.record &&
        b.record->m_strField[5] == S(kAmexName)) {
        const int answer =
            ShowMessage(kAskAmexGroup, win32::kMbYesNoCancel | win32::kMbIconWarning);
        if (answer == win32::kIdCancel) return false;
        if (m_pView) {
            m_pView->m_submission.addedToGroup = true;
            m_pView->m_submission.transmitGroup = answer == win32::kIdYes;
        }
    }
    return true;
}

}  // namespace station
