// The authorization-processor message library the payment service holds loaded from start to
// stop. It has nothing to offer yet; the service only requires that it loads.
extern "C" int qvnprstm_version() { return 1; }
