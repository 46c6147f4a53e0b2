#pragma once
// An older installation's configuration: merchants in place of stores, numbers kept as text,
// "TRUE" flags, under its own product key. At the first start (no sequence number yet) it is
// copied once into the current layout; the older tree is left where it is.
#include <string>
#include <string_view>

#include "config/server_configuration.h"

namespace fwd {

inline constexpr std::string_view kLegacyRootPath = "SOFTWARE\\Wrenholt\\Tessaro\\CurrentVersion\\";

// The older tree's merchants key can be opened.
bool LegacyConfigurationExists();
// Copies the older tree into the configuration, whose stores and posports are still empty.
void MigrateLegacyConfiguration(CServerConfiguration& config);
// A map whose stores are 1-based merchant numbers into one of 0-based store indices; the pairs
// before a faulty one are kept.
std::string ConvertLegacyPosportMap(std::string_view legacy);
// The value of Merchant<n> or Posport<n>, within its width; empty when missing.
std::string ReadLegacyMerchantValue(long n, std::string_view name);
std::string ReadLegacyPosportValue(long n, std::string_view name);
// The older password value, scrambled text of at most 29 bytes, as plain text.
std::string UnscrambleLegacyPassword(std::string_view stored);

}  // namespace fwd
