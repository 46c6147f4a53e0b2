// The certificate manager's table layout. Blob columns carry a placeholder that the installation
// overwrites with the driver's long text type; the capture-sequence tables carry "*****" for the
// role's name prefix.
#include "setkit/desk_kit.h"

namespace setkit::desk {
namespace {

const char* const kConfigIndexes[] = {
    nullptr};
const DeskTable kConfig = {"Config",
     "create table Config (creationdate integer, lastupdatedate integer,"
     " masterkeysalt0 varchar(28), masterkeysalt1 varchar(28), encrypteddata **BlobValue**)",
     kConfigIndexes};
const char* const kCertIndexes[] = {
    "create unique index CertThumbprint on Cert (thumbprint)",
    "create index NameTypeUsage on Cert (subjectname, certtype, keyusage)",
    "create unique index CertId on Cert (issuername, serialnumber)",
    nullptr};
const DeskTable kCert = {"Cert",
     "create table Cert (creationdate integer, lastupdatedate integer,"
     " certificateasn1 **BlobValue**, thumbprintdalg varchar(64), thumbprint varchar(28),"
     " certtype integer, keyusage integer, subjectname varchar(255), publickeytype integer,"
     " keypublickey **BlobValue**, issuername varchar(255), serialnumber varchar(64),"
     " auththumb varchar(28), certstatus integer)",
     kCertIndexes};
const char* const kCertTrans1Indexes[] = {
    "create unique index CertTransIdx1 on CertTrans1 (lidee)",
    nullptr};
const DeskTable kCertTrans1 = {"CertTrans1",
     "create table CertTrans1 (creationdate integer, lastupdatedate integer,"
     " lidee varchar(28), brandidtype integer, brandid varchar(108), requesttype integer,"
     " newkeyset integer, oldkeyset integer, swidenttype integer, swident **BlobValue**,"
     " cinitrrpid varchar(28), cinitreqdate integer, challee1 varchar(28),"
     " tmsdalg varchar(64), tmscert varchar(255), tmscrl varchar(255), tmsbci varchar(255))",
     kCertTrans1Indexes};
const char* const kCertTrans2Indexes[] = {
    "create index CertTransIdx3 on CertTrans2 (certreqrrpid)",
    "create unique index CertTransIdx2 on CertTrans2 (lidee)",
    nullptr};
const DeskTable kCertTrans2 = {"CertTrans2",
     "create table CertTrans2 (cinitresdate integer, cakthumbdalg varchar(64),"
     " cakthumb varchar(28), language varchar(4), regformrrpid varchar(28),"
     " regformreqdate integer, challee2 varchar(28), regformresdate integer,"
     " lidca varchar(28), challca varchar(28), certreqrrpid varchar(28), certreqdate integer,"
     " challee3 varchar(28), cardnonce varchar(28), keycount integer,"
     " merchantbin varchar(255), merchantidtype integer, merchantid varchar(80),"
     " acquirerbin varchar(255), acquirerid varchar(255), certresdate integer,"
     " certstatuscode integer, inqreqrrpid varchar(28), inqreqdate integer,"
     " inqresdate integer, lidee varchar(28))",
     kCertTrans2Indexes};
const char* const kCertKeyListIndexes[] = {
    "create unique index CertKeyListId on CertKeyList (lidee, idx)",
    nullptr};
const DeskTable kCertKeyList = {"CertKeyList",
     "create table CertKeyList (typetype integer, keytype **BlobValue**, idx integer,"
     " lidee varchar(28))",
     kCertKeyListIndexes};
const char* const kKeySetIndexes[] = {
    "create unique index EntityBrand on KeySet (entityid, brandidtype, brandid)",
    "create unique index NameSerial on KeySet (envissuername, envserialnumber)",
    "create unique index KeySetId on KeySet (keysetid)",
    nullptr};
const DeskTable kKeySet = {"KeySet",
     "create table KeySet (creationdate integer, lastupdatedate integer, keysetid integer,"
     " entityid varchar(64), brandidtype integer, brandid varchar(108), iscurrent integer,"
     " envissuername varchar(255), envserialnumber varchar(64), encrypteddata **BlobValue**)",
     kKeySetIndexes};
const char* const kMerchBrandIndexes[] = {
    "create unique index merchBrandIdx on MerchBrand (merchantidtype, merchantid,"
     " brandidtype, brandid)",
    nullptr};
const DeskTable kMerchBrand = {"MerchBrand",
     "create table MerchBrand (creationdate integer, lastupdatedate integer,"
     " merchantidtype integer, merchantid varchar(80), brandidtype integer,"
     " brandid varchar(108), merchantbin varchar(255), merchkeysetid integer,"
     " acquirerentityid varchar(255), acqcommname varchar(255), gkthumbdalg varchar(64),"
     " gkthumb varchar(28), acqsigndalg varchar(64), acqsign varchar(28),"
     " cardholdercertreq integer)",
     kMerchBrandIndexes};
const char* const kCardPayTrans1Indexes[] = {
    "create unique index CardPayLidC1 on CardPayTrans1 (lidc)",
    nullptr};
const DeskTable kCardPayTrans1 = {"CardPayTrans1",
     "create table CardPayTrans1 (creationdate integer, lastupdatedate integer,"
     " pinitreqrrpid varchar(28), pinitreqdate integer, keysetid integer, lidc varchar(28),"
     " lidm varchar(28), xid varchar(28), preqdate varchar(40), paysysid varchar(255),"
     " language varchar(4), merchidtype integer, merchid varchar(80), acqid varchar(255),"
     " splitrecurtype smallint, splitrecurtotal integer, splitrecurfreq integer,"
     " splitrecurdate varchar(40), purchamtcur integer, purchamtamt float,"
     " purchamtexp integer, challc varchar(28), thumbsdalg varchar(64),"
     " thumbscert varchar(255), thumbscrl varchar(255), thumbsbci varchar(255))",
     kCardPayTrans1Indexes};
const char* const kCardPayTrans2Indexes[] = {
    "create unique index CardPayLidC2 on CardPayTrans2 (lidc)",
    nullptr};
const DeskTable kCardPayTrans2 = {"CardPayTrans2",
     "create table CardPayTrans2 (merchcommname varchar(255), hodasn1 varchar(64),"
     " challm varchar(28), pinitresdate integer, preqrrpid varchar(28),"
     " preqprocessdate integer, pinonce varchar(28), odsalt varchar(28),"
     " acqbackkeytype integer, keyacqbackkey **BlobValue**, presdate integer,"
     " completioncode integer, authcode varchar(6), authamntcur integer, authamntamt float,"
     " authamntexp integer, authratio float, capcode integer, capamtcur integer,"
     " capamtamt float, capamtexp integer, capratio float, acqcardmsg varchar(255),"
     " lidc varchar(28))",
     kCardPayTrans2Indexes};
const char* const kInqTransIndexes[] = {
    "create unique index InqRRPID on InqTrans (rrpid)",
    nullptr};
const DeskTable kInqTrans = {"InqTrans",
     "create table InqTrans (creationdate integer, lastupdatedate integer, rrpid varchar(28),"
     " inqreqdate integer, lidc varchar(28), lidm varchar(28), xid varchar(28),"
     " preqdate varchar(40), paysysid varchar(255), language varchar(4),"
     " cardswidenttype integer, cardswident **BlobValue**, merchswidenttype integer,"
     " merchswident **BlobValue**, inqreqchallc varchar(28), inqresdate integer,"
     " completioncode integer, authcode varchar(6), authamntcur integer, authamntamt float,"
     " authamntexp integer, authratio float, capcode integer, capamtcur integer,"
     " capamtamt float, capamtexp integer, capratio float, acqcardmsg varchar(255))",
     kInqTransIndexes};
const char* const kMerchPayTrans1Indexes[] = {
    "create unique index MerchPayX1 on MerchPayTrans1 (xid)",
    "create unique index MerchPayL1 on MerchPayTrans1 (lidm)",
    nullptr};
const DeskTable kMerchPayTrans1 = {"MerchPayTrans1",
     "create table MerchPayTrans1 (creationdate integer, lastupdatedate integer,"
     " lidc varchar(28), lidm varchar(28), xid varchar(28), language varchar(4),"
     " preqdate varchar(40), paysysid varchar(255), chall_c varchar(28),"
     " pinitrrpid varchar(28), pinitreqdate varchar(40), pinitresdate varchar(40),"
     " brandidtype integer, brandid varchar(108), cardthumbdalg varchar(64),"
     " cardthumb varchar(28), thumbsdalg varchar(64), thumbscert varchar(255),"
     " thumbscrl varchar(255), thumbsbci varchar(255), cardswidenttype integer,"
     " cardswident **BlobValue**, merchantidtype integer, merchantid varchar(80))",
     kMerchPayTrans1Indexes};
const char* const kMerchPayTrans2Indexes[] = {
    "create unique index MerchPayX2 on MerchPayTrans2 (xid)",
    "create unique index MerchPayL2 on MerchPayTrans2 (lidm)",
    nullptr};
const DeskTable kMerchPayTrans2 = {"MerchPayTrans2",
     "create table MerchPayTrans2 (cardholdercomm varchar(255), preqrrpid varchar(28),"
     " preqprocesseddate varchar(40), hod varchar(64), hoidataasn1 varchar(64),"
     " odsalt varchar(28), chall_m varchar(28), splitrecurindtype smallint,"
     " splitrecurindtotal integer, splitrecurindfreq integer, splitrecurinddate varchar(40),"
     " purchamountcur integer, purchamountamt float, purchamountexp integer,"
     " orderdescription **BlobValue**, avsdatatype integer, avsdata **BlobValue**,"
     " signedpreqflag integer, piasn1 **BlobValue**, presdate varchar(40), salepre integer,"
     " saledate varchar(40), salebid varchar(64), salepayrecur varchar(1),"
     " salemerorder varchar(25), saleauthchar varchar(1), salemspcpre integer,"
     " salemspcid varchar(1), salemspccaptype integer, salemspccap varchar(255),"
     " salepurchcard varchar(64), mertermidspre integer, mertermidsmidtype integer,"
     " mertermidsmid varchar(80), mertermidstid varchar(255), mertermidsagent integer,"
     " mertermidschain integer, mertermidsstore integer, acqcardmsg **BlobValue**,"
     " authcode varchar(6), authamtcur integer, authamtamt float, authamtexp integer,"
     " currconvrate float, currconvcurr integer, capcode integer, capamtcur integer,"
     " capamtamt float, capamtexp integer, completioncode integer, settleamtcur integer,"
     " settleamtamt float, settleamtexp integer, lidm varchar(28), xid varchar(28))",
     kMerchPayTrans2Indexes};
const char* const kMerchAuthTransIndexes[] = {
    "create unique index MerchAuthRRPID on MerchAuthTrans (rrpid)",
    nullptr};
const DeskTable kMerchAuthTrans = {"MerchAuthTrans",
     "create table MerchAuthTrans (creationdate integer, lastupdatedate integer,"
     " rrpid varchar(28), authreqdate varchar(40), lid_m varchar(28),"
     " oidatahashasn1 varchar(64), hod2asn1 varchar(64), subsequentauthind integer,"
     " authreqamtcur integer, authreqamtamt float, authreqamtexp integer, mdpresent integer,"
     " cardsuspect integer, merchcatcode varchar(4), merchgroup integer, msatype integer,"
     " duration integer, prestige varchar(1), avsdatatype integer, avsdata **BlobValue**,"
     " capturenow integer, piasn1 **BlobValue**, authresdate varchar(40), authretnum integer,"
     " arppresent integer, authamtcur integer, authamtamt float, authamtexp integer,"
     " respcode varchar(3), rdpresent integer, authcode varchar(6), authcharind varchar(1),"
     " validationcode varchar(4), marketspecdataid varchar(1), respreason varchar(255),"
     " avsresult varchar(1), logrefid varchar(64), ccpresent integer,"
     " batchseqnum varchar(64), closestatus integer, closedatetime varchar(40),"
     " txtotcountcred integer, txtotamtcredcur integer, txtotamtcredamt float,"
     " txtotamtcredexp integer, txtotcountdebit integer, txtotamtdebitcur integer,"
     " txtotamtdebitamt float, txtotamtdebitexp integer, settlementamtcur integer,"
     " settlementamtamt float, settlementamtexp integer, settlementacctype integer,"
     " settlementacc varchar(80), depositdate varchar(40), currconvrate float,"
     " currconvcurr integer, capcode integer, capamtcur integer, capamtamt float,"
     " capamtexp integer, settleamtcur integer, settleamtamt float, settleamtexp integer,"
     " captoken **BlobValue**, acqcardmsg **BlobValue**, pan varchar(19),"
     " cardexpiry varchar(6))",
     kMerchAuthTransIndexes};
const char* const kMerchCapTransIndexes[] = {
    "create unique index MerchCapIdx on MerchCapTrans (rrpid)",
    nullptr};
const DeskTable kMerchCapTrans = {"MerchCapTrans",
     "create table MerchCapTrans (creationdate integer, lastupdatedate integer,"
     " rrpid varchar(28), capreqdate integer, mertidspre integer, mertidsmidtype integer,"
     " mertidsmid varchar(80), mertidstid varchar(255), mertidsagent integer,"
     " mertidschain integer, mertidsstore integer, capitemcount integer, batchcount integer,"
     " cinfopan varchar(19), cinfoexpiry varchar(6), capresdate integer, ctlpre integer,"
     " ctlbseqnum varchar(64), ctlclswhenstat integer, ctlclswhendate varchar(40),"
     " ctlbstcntcred integer, ctlbstamtcredcur integer, ctlbstamtcredamt float,"
     " ctlbstamtcredexp integer, ctlbstcntdeb integer, ctlbstamtdebcur integer,"
     " ctlbstamtdebamt float, ctlbstamtdebexp integer, ctlbststmtamtcur integer,"
     " ctlbststmtamtamt float, ctlbststmtamtexp integer, ctlbstmidtype integer,"
     " ctlbstmid varchar(80), ctlbstddate varchar(40), capresitemcount integer)",
     kMerchCapTransIndexes};
const char* const kPCertTransIndexes[] = {
    "create unique index PCertRRPID on PCertTrans (rrpid)",
    nullptr};
const DeskTable kPCertTrans = {"PCertTrans",
     "create table PCertTrans (creationdate integer, lastupdatedate integer,"
     " rrpid varchar(28), pcertreqdate varchar(40), mtidspre integer, mtidsmidtype integer,"
     " mtidsmid varchar(80), mtidstid varchar(255), mtidsagent integer, mtidschain integer,"
     " mtidsstore integer, brandidtype integer, brandid varchar(108),"
     " pcertresdate varchar(40))",
     kPCertTransIndexes};
const char* const kAcqPayTrans1Indexes[] = {
    "create unique index AcqPayXID1 on AcqPayTrans1 (xid)",
    nullptr};
const DeskTable kAcqPayTrans1 = {"AcqPayTrans1",
     "create table AcqPayTrans1 (creationdate integer, lastupdatedate integer,"
     " xid varchar(28), initauthresdate varchar(40), lastauthreqdate varchar(40),"
     " lastauthresdate varchar(40), brandidtype integer, brandid varchar(108),"
     " pihdpre integer, pihdtididc varchar(28), pihdtididm varchar(28),"
     " pihdtidxid varchar(28), pihdtidpreq varchar(40), pihdtidpid varchar(255),"
     " pihdtidlan varchar(4), pihdnonce varchar(28), pihdinpshod varchar(64),"
     " pihdinpsamtcur integer, pihdinpsamtamt float, pihdinpsamtexp integer,"
     " pihdmidtype integer, pihdmid varchar(80), pihdsplittype smallint,"
     " pihdsplittotal integer, pihdsplitfreq integer, pihdsplitdate varchar(40),"
     " pihdsidtype integer, pihdsid **BlobValue**, pihdacqbackid varchar(64),"
     " pihdacqback varchar(255))",
     kAcqPayTrans1Indexes};
const char* const kAcqPayTrans2Indexes[] = {
    "create unique index AcqPayXID2 on AcqPayTrans2 (xid)",
    nullptr};
const DeskTable kAcqPayTrans2 = {"AcqPayTrans2",
     "create table AcqPayTrans2 (saledtlpre integer, saledtldate varchar(40),"
     " saledtlbid varchar(64), saledtlpayrecur varchar(1), saledtlmerorder varchar(25),"
     " saledtlauthchar varchar(1), saledtlmspcpre integer, saledtlmspcid varchar(1),"
     " saledtlmspccaptype integer, saledtlmspccap varchar(255), saledtlpurchcard varchar(64),"
     " pantokenpan varchar(19), pantokenexpiry varchar(6), pantokennonce varchar(28),"
     " acquirerentityid varchar(255), xid varchar(28))",
     kAcqPayTrans2Indexes};
const char* const kAcqAuthTrans1Indexes[] = {
    "create unique index AcqAuthRRPID1 on AcqAuthTrans1 (authreqrrpid)",
    nullptr};
const DeskTable kAcqAuthTrans1 = {"AcqAuthTrans1",
     "create table AcqAuthTrans1 (creationdate integer, lastupdatedate integer,"
     " authreqdate integer, merchantcommname varchar(255), authreqrrpid varchar(28),"
     " xid varchar(28), paysysid varchar(255), mertermidspre integer,"
     " mertermidsmidtype integer, mertermidsmid varchar(80), mertermidstid varchar(255),"
     " mertermidsagent integer, mertermidschain integer, mertermidsstore integer,"
     " xdate varchar(40), authretnum integer, oidatahashasn1 varchar(64),"
     " hod2asn1 varchar(64))",
     kAcqAuthTrans1Indexes};
const char* const kAcqAuthTrans2Indexes[] = {
    "create unique index AcqAuthRRPID2 on AcqAuthTrans2 (authreqrrpid)",
    nullptr};
const DeskTable kAcqAuthTrans2 = {"AcqAuthTrans2",
     "create table AcqAuthTrans2 (mthumbsdalg varchar(64), mthumbscert varchar(255),"
     " mthumbscrl varchar(255), mthumbsbci varchar(255), subsequentauthind integer,"
     " authreqamtcur integer, authreqamtamt float, authreqamtexp integer, mdpresent integer,"
     " cardsuspect integer, merchcatcode varchar(4), merchgroup integer, msatype integer,"
     " duration integer, prestige varchar(1), avsdatatype integer, avsdata **BlobValue**,"
     " capturenow integer, authresdate integer, atpresent integer, transidsidc varchar(28),"
     " transidsidm varchar(28), transidsxid varchar(28), transidspreq varchar(40),"
     " transidspid varchar(255), transidslan varchar(4), purchamtcur integer,"
     " purchamtamt float, purchamtexp integer, merchantidtype integer,"
     " merchantid varchar(80), authreqrrpid varchar(28))",
     kAcqAuthTrans2Indexes};
const char* const kAcqAuthTrans3Indexes[] = {
    "create unique index AcqAuthRRPID3 on AcqAuthTrans3 (authreqrrpid)",
    nullptr};
const DeskTable kAcqAuthTrans3 = {"AcqAuthTrans3",
     "create table AcqAuthTrans3 (acqbackinfoid varchar(64), acqbackinfo varchar(255),"
     " splitrecurtype smallint, splitrecurtotal integer, splitrecurfreq integer,"
     " splitrecurdate varchar(40), recurringcount integer, prevauthdatetime varchar(40),"
     " totauthamtcur integer, totauthamtamt float, totauthamtexp integer,"
     " authtokenopaque **BlobValue**, arppresent integer, authamtcur integer,"
     " authamtamt float, authamtexp integer, respcode varchar(3), rdpresent integer,"
     " authcode varchar(6), authcharind varchar(1), validationcode varchar(4),"
     " marketspecdataid varchar(1), respreason varchar(255), avsresult varchar(1),"
     " logrefid varchar(64), ccpresent integer, batchseqnum varchar(64), closestatus integer,"
     " closedatetime varchar(40), txtotcountcred integer, txtotamtcredcur integer,"
     " txtotamtcredamt float, txtotamtcredexp integer, txtotcountdebit integer,"
     " txtotamtdebitcur integer, txtotamtdebitamt float, txtotamtdebitexp integer,"
     " settlementamtcur integer, settlementamtamt float, settlementamtexp integer,"
     " settlementacctype integer, settlementacc varchar(80), depositdate varchar(40),"
     " currconvrate float, currconvcurr integer, capcode integer, capamtcur integer,"
     " capamtamt float, capamtexp integer, settleamtcur integer, settleamtamt float,"
     " settleamtexp integer, ctauthamtcur integer, ctauthamtamt float, ctauthamtexp integer,"
     " ctbatchid varchar(64), cttokenopaque **BlobValue**, acqcardcode integer,"
     " acqcardtexttype integer, acqcardtext **BlobValue**, acqcardurl varchar(255),"
     " acqcardphonetype integer, acqcardphone varchar(136), authreqrrpid varchar(28))",
     kAcqAuthTrans3Indexes};
const char* const kAcqAuthTrans4Indexes[] = {
    "create unique index AcqAuthRRPID4 on AcqAuthTrans4 (authreqrrpid)",
    nullptr};
const DeskTable kAcqAuthTrans4 = {"AcqAuthTrans4",
     "create table AcqAuthTrans4 (atpresent2 integer, transids2idc varchar(28),"
     " transids2idm varchar(28), transids2xid varchar(28), transids2preq varchar(40),"
     " transids2pid varchar(255), transids2lan varchar(4), purchamt2cur integer,"
     " purchamt2amt float, purchamt2exp integer, merchantid2type integer,"
     " merchantid2 varchar(80), acqbackinfo2id varchar(64), acqbackinfo2 varchar(255),"
     " splitrecur2type smallint, splitrecur2total integer, splitrecur2freq integer,"
     " splitrecur2date varchar(40), recurringcount2 integer, prevauthdatetime2 varchar(40),"
     " totalauthamt2cur integer, totalauthamt2amt float, totalauthamt2exp integer,"
     " authtokenopaque2 **BlobValue**, keysetid integer, authreqrrpid varchar(28))",
     kAcqAuthTrans4Indexes};
const char* const kAcqCapTrans1Indexes[] = {
    "create unique index AcqCapIdx1 on AcqCapTrans1 (rrpid)",
    nullptr};
const DeskTable kAcqCapTrans1 = {"AcqCapTrans1",
     "create table AcqCapTrans1 (creationdate integer, lastupdatedate integer,"
     " rrpid varchar(28), acquirerentityid varchar(255), brandidtype integer,"
     " brandid varchar(108), merchantcomm varchar(255), currentdate varchar(40),"
     " capreqdate integer, mertermidspre integer, mertermidsmidtype integer,"
     " mertermidsmid varchar(80), mertermidstid varchar(255), mertermidsagent integer,"
     " mertermidschain integer, mertermidsstore integer)",
     kAcqCapTrans1Indexes};
const char* const kAcqCapTrans2Indexes[] = {
    "create unique index AcqCapIdx2 on AcqCapTrans2 (rrpid)",
    nullptr};
const DeskTable kAcqCapTrans2 = {"AcqCapTrans2",
     "create table AcqCapTrans2 (tmbsdalg varchar(64), tmbscert varchar(255),"
     " tmbscrl varchar(255), tmbsbci varchar(255), capseqcount integer,"
     " forceclosurecount integer, pantokenpan varchar(19), pantokenexpiry varchar(6),"
     " pantokennonce varchar(28), capresdate integer, bci varchar(128),"
     " certthumbdalg varchar(64), certthumb varchar(28), ctlpre integer,"
     " ctlbseqnum varchar(64), ctlclswhenstat integer, ctlclswhendate varchar(40),"
     " ctlbstcntcred integer, ctlbstamtcredcur integer, ctlbstamtcredamt float,"
     " ctlbstamtcredexp integer, ctlbstcntdeb integer, ctlbstamtdebcur integer,"
     " ctlbstamtdebamt float, ctlbstamtdebexp integer, ctlbststmtamtcur integer,"
     " ctlbststmtamtamt float, ctlbststmtamtexp integer, ctlbstmidtype integer,"
     " ctlbstmid varchar(80), ctlbstddate varchar(40), capresseqcount integer,"
     " rrpid varchar(28))",
     kAcqCapTrans2Indexes};
const char* const kSeq_CapSeq1Indexes[] = {
    "create index *****CapSeqIdx1 on *****CapSeq1 (rrpid, idx)",
    nullptr};
const DeskTable kSeq_CapSeq1 = {"*****CapSeq1",
     "create table *****CapSeq1 (tididc varchar(28), tididm varchar(28), tidxid varchar(28),"
     " tidpreq varchar(40), tidpid varchar(255), tidlan varchar(4), capPLPre integer,"
     " capReqAmtcur integer, capReqAmtamt float, capReqAmtexp integer, aRqPre integer,"
     " aRqATagPre integer, authRrpid varchar(28), merTermIDspre integer,"
     " merTermIDsmidtype integer, merTermIDsmid varchar(80), merTermIDstid varchar(255),"
     " merTermIDsagent integer, merTermIDschain integer, merTermIDsstore integer,"
     " rrtagsDate varchar(40), atTididc varchar(28), atTididm varchar(28),"
     " atTidxid varchar(28), atTidpreq varchar(40), atTidpid varchar(255),"
     " atTidlan varchar(4), authRetNum integer, chkDigoid varchar(64),"
     " chkDighod2 varchar(64), idx integer, rrpid varchar(28))",
     kSeq_CapSeq1Indexes};
const char* const kSeq_CapSeq2Indexes[] = {
    "create index *****CapSeqIdx2 on *****CapSeq2 (rrpid, idx)",
    nullptr};
const DeskTable kSeq_CapSeq2 = {"*****CapSeq2",
     "create table *****CapSeq2 (tmbsdalg varchar(64), tmbscert varchar(255),"
     " tmbscrl varchar(255), tmbsbci varchar(255), aReqPayPre integer, subAuthInd integer,"
     " authReqAmtcur integer, authReqAmtamt float, authReqAmtexp integer, mdPresent integer,"
     " cardSuspect integer, merchCatCode varchar(4), merchGroup integer, msaType integer,"
     " duration integer, prestige varchar(1), avsDatatype integer, avsData **BlobValue**,"
     " captureNow integer, sd1pre integer, sd1date varchar(40), sd1bid varchar(64),"
     " sd1payrecur varchar(1), sd1merorder varchar(25), sd1authchar varchar(1),"
     " sd1mspcpre integer, sd1mspcid varchar(1), sd1mspccaptype integer,"
     " sd1mspccap varchar(255), sd1purchcard varchar(64), idx integer, rrpid varchar(28))",
     kSeq_CapSeq2Indexes};
const char* const kSeq_CapSeq3Indexes[] = {
    "create index *****CapSeqIdx3 on *****CapSeq3 (rrpid, idx)",
    nullptr};
const DeskTable kSeq_CapSeq3 = {"*****CapSeq3",
     "create table *****CapSeq3 (aResPayPre integer, arpAuthAmtcur integer,"
     " arpAuthAmtamt float, arpAuthAmtexp integer, arpRespCode varchar(3), rdPre integer,"
     " rdAuthCode varchar(6), rdAuthCharInd varchar(1), rdValCode varchar(4),"
     " rdMsdid varchar(1), rdReason varchar(255), rdAvsRes varchar(1), rdLogid varchar(64),"
     " aCCtlpre integer, aCCtlbseqnum varchar(64), aCCtlclswhenstat integer,"
     " aCCtlclswhendate varchar(40), aCCtlbstcntcred integer, aCCtlbstamtcredcur integer,"
     " aCCtlbstamtcredamt float, aCCtlbstamtcredexp integer, aCCtlbstcntdeb integer,"
     " aCCtlbstamtdebcur integer, aCCtlbstamtdebamt float, aCCtlbstamtdebexp integer,"
     " aCCtlbststmtamtcur integer, aCCtlbststmtamtamt float, aCCtlbststmtamtexp integer,"
     " aCCtlbstmidtype integer, aCCtlbstmid varchar(80), aCCtlbstddate varchar(40),"
     " arpCurrConvrate float, arpCurrConvcurr integer, arpCapCode integer,"
     " arpCapAmtcur integer, arpCapAmtamt float, arpCapAmtexp integer, arpStlAmtcur integer,"
     " arpStlAmtamt float, arpStlAmtexp integer, sd2pre integer, sd2date varchar(40),"
     " sd2bid varchar(64), sd2payrecur varchar(1), sd2merorder varchar(25),"
     " sd2authchar varchar(1), sd2mspcpre integer, sd2mspcid varchar(1),"
     " sd2mspccaptype integer, sd2mspccap varchar(255), sd2purchcard varchar(64),"
     " token **BlobValue**, idx integer, rrpid varchar(28))",
     kSeq_CapSeq3Indexes};
const char* const kSeq_CapBatchIDsIndexes[] = {
    "create index *****CapBIDsIdx on *****CapBatchIDs (rrpid, idx)",
    nullptr};
const DeskTable kSeq_CapBatchIDs = {"*****CapBatchIDs",
     "create table *****CapBatchIDs (batchId varchar(64), idx integer, rrpid varchar(28))",
     kSeq_CapBatchIDsIndexes};
const char* const kSeq_CapResSeqIndexes[] = {
    "create index *****CapResSeqIdx on *****CapResSeq (rrpid, idx)",
    nullptr};
const DeskTable kSeq_CapResSeq = {"*****CapResSeq",
     "create table *****CapResSeq (tididc varchar(28), tididm varchar(28),"
     " tidxid varchar(28), tidpreq varchar(40), tidpid varchar(255), tidlan varchar(4),"
     " present integer, capCode integer, capAmtcur integer, capAmtamt float,"
     " capAmtexp integer, batchID varchar(64), settleAmtcur integer, settleAmtamt float,"
     " settleAmtexp integer, idx integer, rrpid varchar(28))",
     kSeq_CapResSeqIndexes};

}  // namespace

std::vector<const DeskTable*> RoleTables(Role role) {
    std::vector<const DeskTable*> tables = {&kConfig,     &kCert,   &kCertTrans1, &kCertTrans2,
                                            &kCertKeyList, &kKeySet, &kMerchBrand};
    const std::vector<const DeskTable*> sequences = {
        &kSeq_CapSeq1, &kSeq_CapSeq2, &kSeq_CapSeq3, &kSeq_CapBatchIDs, &kSeq_CapResSeq};
    switch (role) {
        case Role::kCardholder:
            tables.insert(tables.end(), {&kCardPayTrans1, &kCardPayTrans2, &kInqTrans});
            break;
        case Role::kMerchant:
            tables.insert(tables.end(),
                          {&kMerchPayTrans1, &kMerchPayTrans2, &kMerchAuthTrans, &kMerchCapTrans});
            tables.insert(tables.end(), sequences.begin(), sequences.end());
            tables.insert(tables.end(), {&kPCertTrans, &kInqTrans});
            break;
        case Role::kAcquirer:
            tables.insert(tables.end(),
                          {&kAcqPayTrans1, &kAcqPayTrans2, &kAcqAuthTrans1, &kAcqAuthTrans2,
                           &kAcqAuthTrans3, &kAcqAuthTrans4, &kAcqCapTrans1, &kAcqCapTrans2});
            tables.insert(tables.end(), sequences.begin(), sequences.end());
            break;
    }
    return tables;
}

}  // namespace setkit::desk
