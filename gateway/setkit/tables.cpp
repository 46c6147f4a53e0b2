#include <string>

#include "setkit/setkit.h"

namespace setkit {
namespace {

#define B " **BlobValue**"
#define T2 "creationdate integer, lastupdatedate integer, "

const char* const kMerchPayTrans1[] = {"CREATE UNIQUE INDEX MerchPayL1 ON MerchPayTrans1 (lidm)",
                                       "CREATE UNIQUE INDEX MerchPayX1 ON MerchPayTrans1 (xid)",
                                       nullptr};
const char* const kMerchPayTrans2[] = {"CREATE INDEX MerchPayL2 ON MerchPayTrans2 (lidm)",
                                       "CREATE UNIQUE INDEX MerchPayX2 ON MerchPayTrans2 (xid)",
                                       nullptr};
const char* const kMerchAuthTrans1[] = {
    "CREATE UNIQUE INDEX authRRPID ON MerchAuthTrans1 (authrrpid)",
    "CREATE UNIQUE INDEX xid ON MerchAuthTrans1 (xid)", nullptr};
const char* const kMerchAuthTrans2[] = {
    "CREATE UNIQUE INDEX authRRPID ON MerchAuthTrans2 (authrrpid)",
    "CREATE UNIQUE INDEX xid ON MerchAuthTrans2 (xid)", nullptr};
const char* const kMerchCapTrans[] = {
    "CREATE UNIQUE INDEX merchcaprrpid ON MerchCapTrans (caprrpid)", nullptr};
const char* const kMerchBatchAdmin[] = {
    "CREATE UNIQUE INDEX MerchBatchAdmRRPID ON MerchBatchAdmin (rrpid)", nullptr};
const char* const kPCertTrans[] = {"CREATE UNIQUE INDEX PCertRRPID ON PCertTrans (rrpid)", nullptr};
const char* const kCert[] = {"CREATE UNIQUE INDEX CertThumbprint ON Cert (thumbprint)",
                             "CREATE INDEX NameTypeUsage ON Cert (subjectname, certtype, keyusage)",
                             "CREATE UNIQUE INDEX CertId ON Cert (serialnumber, issuername)",
                             nullptr};
const char* const kMerchBrand[] = {
    "CREATE UNIQUE INDEX merchBrandIdx ON MerchBrand (meracquirerbin, merchantidtype, "
    "merchantid, brandidtype, brandid)",
    nullptr};
const char* const kKeySet[] = {
    "CREATE INDEX EntityBrand ON KeySet (entityidtype, entityid, brandidtype, brandid, "
    "iscurrent)",
    "CREATE UNIQUE INDEX NameSerialIscurrent ON KeySet (envissuername, envserialnumber)",
    "CREATE UNIQUE INDEX keysetId ON KeySet (keysetid)", nullptr};
const char* const kNone[] = {nullptr};
const char* const kCertTrans1[] = {
    "CREATE UNIQUE INDEX CertTrans_lidee1 ON CertTrans1 (lidee)",
    "CREATE UNIQUE INDEX CertTrans_rrpid1 ON CertTrans1 (certreqrrpid)",
    "CREATE UNIQUE INDEX CertTrans_lidee2 ON CertTrans1 (lidee)",
    "CREATE UNIQUE INDEX CertTrans_rrpid2 ON CertTrans1 (certreqrrpid)", nullptr};
const char* const kCertInqTrans[] = {"CREATE UNIQUE INDEX CertInqRRPID ON CertInqTrans (inqrrpid)",
                                     nullptr};

const TableDefinition kTables[] = {
    {"MerchPayTrans1",
     "CREATE TABLE MerchPayTrans1 (" T2
     "lidm varchar(28), xid varchar(28), lidc varchar(28), language varchar(35), preqdate "
     "varchar(40), chall_c varchar(28), pinitrrpid varchar(28), brandidtype smallint, brandid "
     "varchar(108), pinitreqbin varchar(6), cardcomm varchar(255), cardswident varchar(255), "
     "chall_m varchar(28), meracquirerbin varchar(6), merchantidtype smallint, merchantid "
     "varchar(80), merchlanguage varchar(35))",
     kMerchPayTrans1},
    {"MerchPayTrans2",
     "CREATE TABLE MerchPayTrans2 (lidm varchar(28), xid varchar(28), preqrrpid varchar(28), "
     "hodasn1 varchar(255), hoidataasn1 varchar(255), bit_mask char(8), completioncode integer, "
     "thumbsasn1" B ", cardthumb varchar(28), purchAmtcur integer, purchAmtamt float, "
     "purchAmtexp integer, od" B ", avsdataasn1" B ", mertermidasn1 varchar(188), "
     "installrecurind varchar(64), piasn1" B ", paysysid varchar(64), currconvconvrate float, "
     "currconvcardCurr integer, cardholderidtype smallint, cardholderid varchar(172), "
     "pantokenasn1 varchar(70), authretnum integer, msg_state char(8))",
     kMerchPayTrans2},
    {"MerchAuthTrans1",
     "CREATE TABLE MerchAuthTrans1 (" T2
     "xid varchar(28), authrrpid varchar(28), authreqdate varchar(40), lid_m varchar(28), "
     "subsequentauthind char(1), capturenow char(1), authreqamtcur integer, authreqamtamt "
     "float, authreqamtexp integer, piasn1" B ", bitmask char(8), currconvconvrate float, "
     "currconvcardCurr integer)",
     kMerchAuthTrans1},
    {"MerchAuthTrans2",
     "CREATE TABLE MerchAuthTrans2 (xid varchar(28), authrrpid varchar(28), authcode integer, "
     "acqcardMsgasn1" B ", authtransidsasn1 varchar(200), authreqdataasn1" B ", authrespayldasn1" B
     ", mertermidsasn1 varchar(188), captokenasn1" B
     ", capcode integer, capreqamtcur integer, capreqamtamt float, capreqamtexp integer, "
     "caprrpid varchar(28), capdate varchar(40), msg_state char(8))",
     kMerchAuthTrans2},
    {"MerchCapTrans",
     "CREATE TABLE MerchCapTrans (" T2 "caprrpid varchar(28), rrtagsasn1" B
     ", merchantidtype smallint, merchantid varchar(80), meracqerbin varchar(6), brandidtype "
     "smallint, brandid varchar(108), msg_state char(8))",
     kMerchCapTrans},
    {"MerchBatchAdmin",
     "CREATE TABLE MerchBatchAdmin (" T2
     "rrpid varchar(28), bitmask char(8), batchid integer, mertermidasn1 varchar(188), "
     "meracqerbin varchar(6), brandidtype smallint, brandid varchar(108), bchadmreqdate "
     "varchar(40), bchadmreqtype integer, msg_state char(8))",
     kMerchBatchAdmin},
    {"PCertTrans",
     "CREATE TABLE PCertTrans (" T2
     "rrpid varchar(28), mtidsasn1 varchar(188), pcertreqdate integer, brandbinseqasn1" B
     ", pcertresdate integer)",
     kPCertTrans},
    {"Cert",
     "CREATE TABLE Cert (" T2 "certificateasn1" B
     ", thumbprint varchar(28), subjectname varchar(255), issuername varchar(255), serialnumber "
     "varchar(60), publickeytype integer, publickey" B
     ", certtype char(4), keyusage integer, privateNotBefore integer, privateNotAfter integer, "
     "publiceNotBefore integer, publiceNotAfter integer, caissuername varchar(255), "
     "caserialnumber varchar(60))",
     kCert},
    {"MerchBrand",
     "CREATE TABLE MerchBrand (meracquirerbin varchar(6), merchantidtype smallint, merchantid "
     "varchar(80), brandidtype smallint, brandid varchar(108), bit_mask char(8), creationdate "
     "integer, lastupdatedate integer, gatewayidtype smallint, gatewayid varchar(172), "
     "merchkeysetid char(8), acqcommname varchar(255), pethumb varchar(28), methumb "
     "varchar(28), mersignThumb varchar(28), acqsignThumb varchar(28), cardcertrequired "
     "char(1), merauthflag char(1))",
     kMerchBrand},
    {"KeySet",
     "CREATE TABLE KeySet (keysetid char(8), creationdate integer, lastupdatedate integer, "
     "bit_mask char(8), entityidtype smallint, entityid varchar(172), brandidtype smallint, "
     "brandid varchar(108), iscurrent char(1), envissuername varchar(255), envserialnumber "
     "varchar(60), encrypteddata" B ")",
     kKeySet},
    {"Config", "CREATE TABLE Config (" T2 "masterkeysalt varchar(56), encrypteddata" B ")", kNone},
    {"CertTrans1",
     "CREATE TABLE CertTrans1 (" T2
     "cinitrrpid varchar(28), lidee varchar(28), chall_ee1 varchar(28), brandidtype smallint, "
     "brandid varchar(108), newkeyset char(8), language varchar(35), requesttype integer, "
     "bit_mask char(8), thumbsasn1" B
     ", oldKeySet char(8), lid_ca varchar(28), caethumb varchar(28), chall_ca varchar(28), "
     "certreqrrpid varchar(28), chall_ee3 varchar(28), cabackkeyobj varchar(28), "
     "cabackkeybackey varchar(32), acctinfoasn1 varchar(255), iddataasn1 varchar(64))",
     kCertTrans1},
    {"CertTrans2",
     "CREATE TABLE CertTrans2 (lidee varchar(28), regformrrpid varchar(28), chall_ee2 "
     "varchar(28), msg_state char(8), macqeridbin varchar(6), macqerididtype smallint, "
     "macqeridid varchar(80), acqidbitmask char(4), acqidbin varchar(6), acqidacqbid "
     "varchar(44), certreqrrpid varchar(28))",
     kNone},
    {"CertInqTrans",
     "CREATE TABLE CertInqTrans (" T2
     "lid_ee varchar(28), inqrrpid varchar(28), chall_ee3 varchar(28), msg_state char(8))",
     kCertInqTrans},
};

#undef B
#undef T2

}  // namespace

std::span<const TableDefinition> Tables() { return kTables; }

std::string CreateStatement(const TableDefinition& table, const std::string& long_binary_type) {
    static constexpr std::string_view kMarker = " **BlobValue**";
    std::string replacement = " " + long_binary_type;
    if (replacement.size() < kMarker.size()) replacement.resize(kMarker.size(), ' ');
    std::string text = table.create;
    for (std::size_t at = text.find(kMarker); at != std::string::npos;
         at = text.find(kMarker, at + replacement.size()))
        text.replace(at, kMarker.size(), replacement);
    return text;
}

}  // namespace setkit
