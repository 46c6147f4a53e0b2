#include "admin/admin_fields.h"

#include <array>

namespace fwd {

namespace {

using T = FieldType;
using S = FieldScope;
using F = FieldSource;

constexpr AdminField kFields[] = {
    {6, T::kInt, S::kServer, true, true, "", "TransactionPort"},
    {7, T::kByte, S::kServer, true, true, "", "TraceValue"},
    {8, T::kByte, S::kServer, true, true, "", "StartupClean"},
    {9, T::kString, S::kServer, true, true, "", "TessaroID"},
    {10, T::kString, S::kServer, true, true, "", "Comments"},
    {11, T::kString, S::kServer, true, true, "", "DatasourceName"},
    {12, T::kString, S::kServer, true, true, "", "DatabaseUsername"},
    {13, T::kString, S::kServer, true, true, "", "DatabasePassword", F::kDatabasePassword},
    {14, T::kString, S::kServer, true, true, "", "ExportDefaultDirectory"},
    {15, T::kByte, S::kServer, true, true, "", "UtilizeAge"},
    {16, T::kByte, S::kServer, true, true, "", "UtilizeVolume"},
    {17, T::kInt, S::kServer, true, true, "", "AgeWarn"},
    {18, T::kInt, S::kServer, true, true, "", "AgePurge"},
    {19, T::kInt, S::kServer, true, true, "", "VolumeWarn"},
    {20, T::kInt, S::kServer, true, true, "", "VolumePurge"},
    {21, T::kString, S::kStore, true, true, "", "StoreName"},
    {22, T::kString, S::kStore, true, true, "", "MerchantNumber"},
    {23, T::kString, S::kStore, true, true, "", "StoreNumber"},
    {24, T::kInt, S::kStore, true, true, "", "TotalDollarAmount"},
    {25, T::kByte, S::kStore, true, true, "", "TotalDollarEnabled"},
    {26, T::kInt, S::kStore, true, true, "", "SettleTimeHour"},
    {27, T::kInt, S::kStore, true, true, "", "SettleTimeMinute"},
    {28, T::kByte, S::kStore, true, true, "", "SettleTimeAMPM"},
    {29, T::kByte, S::kStore, true, true, "", "SettleTimeEnabled"},
    {30, T::kInt, S::kStore, true, true, "", "TotalDrafts"},
    {31, T::kByte, S::kStore, true, true, "", "TotalDraftsEnabled"},
    {32, T::kInt, S::kStore, true, true, "", "TotalTimeUnits"},
    {33, T::kInt, S::kStore, true, true, "", "TotalTimeType"},
    {34, T::kByte, S::kStore, true, true, "", "TotalTimeEnabled"},
    {35, T::kByte, S::kStore, true, true, "", "ValidStore"},
    {36, T::kString, S::kPosport, true, true, "", "PosportName"},
    {37, T::kInt, S::kPosport, true, true, "", "ComPort"},
    {38, T::kString, S::kPosport, true, true, "", "PosportMap"},
    {39, T::kByte, S::kPosport, true, true, "", "ValidPosport"},
    {40, T::kInt, S::kServer, true, false, "", "", F::kReportedState},
    {41, T::kInt, S::kServer, true, true, "", "Mode"},
    {42, T::kInt, S::kServer, true, true, "Payment Pipes", "Supported"},
    {43, T::kInt, S::kServer, true, true, "Payment Pipes", "Current"},
    {44, T::kInt, S::kInvalid, true, false, "", "", F::kStartupMode},
    {45, T::kInt, S::kInvalid, true, false, "", "", F::kStartupPipe},
    {46, T::kByte, S::kServer, true, true, "", "Security"},
    {47, T::kString, S::kGroup, true, true, "", "GroupName"},
    {48, T::kString, S::kGroup, true, true, "", "GroupStores"},
    {49, T::kInt, S::kGroup, true, true, "", "Supported Transactions"},
    {50, T::kInt, S::kGroup, true, true, "", "Timeout Limit"},
    {51, T::kInt, S::kGroup, true, true, "", "Amount Limit"},
    {52, T::kInt, S::kGroup, true, true, "", "Return Amount Limit"},
    {53, T::kByte, S::kGroup, true, true, "", "Timeout Limit Enabled"},
    {54, T::kByte, S::kGroup, true, true, "", "Amount Limit Enabled"},
    {55, T::kByte, S::kGroup, true, true, "", "Return Amount Limit Enabled"},
    {56, T::kByte, S::kGroup, true, true, "", "ValidGroup"},
};

// Ids 1-5 have a type and a scope but no value; 4 is the one marked not settable.
constexpr std::array<AdminField, 6> kReserved = {{
    {0, T::kInvalid, S::kInvalid, false, false, "", ""},
    {1, T::kInt, S::kInvalid, false, false, "", ""},
    {2, T::kString, S::kInvalid, false, false, "", ""},
    {3, T::kString, S::kInvalid, false, false, "", ""},
    {4, T::kNotSettable, S::kInvalid, false, false, "", ""},
    {5, T::kInt, S::kServer, false, false, "", ""},
}};

}  // namespace

const AdminField* FindAdminField(std::uint8_t id) {
    for (const AdminField& field : kFields)
        if (field.id == id) return &field;
    return nullptr;
}

FieldType GetFieldType(std::uint8_t id) {
    if (id < kReserved.size()) return kReserved[id].type;
    const AdminField* field = FindAdminField(id);
    return field ? field->type : FieldType::kInvalid;
}

FieldScope GetFieldScope(std::uint8_t id) {
    if (id < kReserved.size()) return kReserved[id].scope;
    const AdminField* field = FindAdminField(id);
    return field ? field->scope : FieldScope::kInvalid;
}

}  // namespace fwd
