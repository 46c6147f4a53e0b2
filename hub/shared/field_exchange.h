#pragma once
// The exchange between a form's controls and its values, and the client's amount and date fields
// on it. Saving reads a control into its value and, on bad input, reports it and fails the
// exchange (the focus goes to the control, its text selected); loading writes the value.
#include <cstdint>
#include <string>

namespace orlen {

class FieldExchange {
  public:
    virtual ~FieldExchange() = default;
    virtual bool Saving() const = 0;
    virtual std::string ControlText(int control) = 0;
    virtual void SetControlText(int control, const std::string& text) = 0;
    // The exchange is abandoned at this control.
    virtual void Fail(int control) = 0;
};

// An amount that shows as "no value".
inline constexpr double kNoAmount = 4294967295.0;

// True when the text is an amount (blanks, an optional sign, at most 13 integer digits, "." or
// a blank, at most two decimals); an empty text is 0.
bool ParseDollarAmount(const std::string& text, double& amount);
// "%.2f"; the no-value marker leaves the control as it is.
void SetDollarText(FieldExchange& dx, int control, double amount);
// "%.2f", or "???" for the no-value marker.
const std::string& FormatDollarAmount(std::string& text, double amount);
// False when the exchange failed ("Invalid dollar format").
bool DDX_DollarAmount(FieldExchange& dx, int control, double& amount);

// m/d/yy: a year below 37 is 20yy, from 2037 on is refused, before 1970 gives 0; the local time
// at 00:00:00, or 23:59:59 with endOfDay. False on bad text (the value is left as it was).
bool ParseMDYDate(const std::string& text, bool endOfDay, std::uint32_t& time);
// False when the exchange failed ("Invalid date format"); loading writes "%m/%d/%y".
bool DDX_MDYDate(FieldExchange& dx, int control, std::uint32_t& time, bool endOfDay);

}  // namespace orlen
