# The README's commands: make test, make run (and make run-clean, make bench, make release,
# make fuzz, make fuzz-build).
JOBS ?= $(shell nproc)
# The request texts the driver sends to the sample installation: "I1" with trace level 2, then two
# sales that the simulated processor host (testing/hostsim) approves over COM1, one call each,
# then "ST": the day's batch settled with the host on the settlement number.
RUN_ARGS ?= '"I1","-XF"' '"C1","5500000000000004","1227","25.00"' \
  '"C1","4111111111111111","0130","3.00"' '"ST"'
# The host's calls: sales on every number but the sample installation's settlement number.
HOSTSIM_CALLS ?= caller,settle0=5551235

# The workstation engine's agency queue: two keyed sales kept pending in a station's batch, the
# scripted host's steps for the call that sends both (testing/agencysim), and its steps for the
# settlement call that follows.
HUB_ENGINE_SALES ?= 4111111111111111 1227 12.34 4111111111111111 1227 5.00
HUB_ENGINE_STATION ?= Front
HUB_ENGINE_HOST ?= expect 'answer=APPROVED{FS}123456' expect 'answer=APPROVED{FS}123456'
HUB_ENGINE_SETTLE_HOST ?= expect 'answer=ACCEPTED'

# The hub's trial run: its listening port, the scripted host's steps for the sale's call and the
# settlement's (behind the modem, on RUN_HUB_NUMBER), and what workstation WS1 sends: its logon,
# a sale on merchant account M1, the settlement of M1's batch; then a local program's sale on the
# named pipe (RUN_HUB_PIPE) and a web order through HubPay.
RUN_HUB_PORT ?= 54321
RUN_HUB_NUMBER ?= 5551234
RUN_HUB_HOST ?= expect 'answer=APPROVED{FS}123456' next expect 'answer=ACCEPTED' \
  next expect 'answer=APPROVED{FS}123456' next expect 'answer=APPROVED{FS}654321'
RUN_HUB_WS1 ?= 'KifaIA000000\tLOGON\tWS1\x1e' \
  'KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=19.99\tMRCH=M1\x1e' \
  'KifaIS002031\t\x1e'
RUN_HUB_PIPE ?= 'KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1228\tAMNT=7.50\tMRCH=M1\x1e'

# The card payment component's day: the payment service stand-in on a loopback HTTPS port and
# orders paid through the driver, each proof of purchase written into its order form.
run-sslpay: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target mirlopc zov-zovpay-driver zov-payservice
	sslpay/run-sslpay.sh build/release/testing/zovpay_driver/zov-zovpay-driver \
	  build/release/sslpay/libmirlopc.so build/release/testing/payservice/zov-payservice \
	  testing/setpki/tls-ca.pem

.PHONY: test run run-clean run-certdesk run-gateway run-hub run-hub-engine run-client run-forward run-forward-server run-teller run-admin run-securelib run-posserver run-setup run-sslpay bench release fuzz fuzz-build deps clean
# Seconds each fuzz target runs for, and how many run at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1

deps:
	@scripts/install-deps

# With a display, the SET certificate manager CERTDESK with a fresh profile and the SQLite data
# source "certdesk" in build/release/run-certdesk/, and the loopback certificate authority setca.
run-certdesk: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target CERTDESK zov-setca
	gateway/certs/run-certdesk.sh build/release

# The POS server's installer on its sample package, unattended, into a temporary root; both of
# its logs are printed.
run-setup: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target setup zov-setup-package regtool setup_peers
	posserver/setup/run-setup.sh build/release

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# With a display, the station program on build/release/run/ (the sample installation, the
# station's data and its setup program ZQSETUP with its definition files); without one, the
# request driver on the engine's data, as before.
run: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target zov-request-driver zov-hostsim zovdll32_data \
	  ZOVGUI32 zovgui32_data ZQSETUP
	@# The run folders keep the merchant's day (set files, batch, trace) from run to run: each is
	@# laid out only when it is missing; the programs themselves are always the new build's.
	@if [ ! -d build/release/run ]; then \
	  mkdir -p build/release/run && \
	  cp counter/engine/data/* counter/station/data/* counter/wizards/zqsetup/data/* build/release/run/; \
	fi
	cp build/release/counter/station/vandrell.mdb build/release/counter/station/purchase.mdb \
	  build/release/counter/wizards/zqsetup/ZQSETUP \
	  build/release/run/
	@if [ ! -d build/release/driver-run ]; then \
	  mkdir -p build/release/driver-run && cp counter/engine/data/* build/release/driver-run/; \
	fi
	@# The batch is the station's with a display, else the driver's; the host keeps its approvals
	@# beside it until the batch settles.
	cd build/release/driver-run && rm -f hostsim.line && mkfifo hostsim.line && \
	  if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then batch=../run; else batch=.; fi; \
	  ../../../testing/open_batch_notice.sh "$$batch"; \
	  { ../testing/hostsim/zov-hostsim --calls $(HOSTSIM_CALLS) \
	      --approvals "$$batch/hostsim.approvals" > hostsim.line & host=$$!; \
	    trap 'kill $$host 2>/dev/null; wait $$host 2>/dev/null; rm -f hostsim.line' EXIT; \
	    port=; read -r port < hostsim.line || true; \
	    export ZOV_SERIAL_COM1=$$port; \
	    if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	      cd ../run && ../counter/station/ZOVGUI32 -E "$$PWD"; \
	    else \
	      echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are empty), so the request driver runs instead of ZOVGUI32"; \
	      ../testing/request_driver/zov-request-driver $(RUN_ARGS); \
	    fi; }

# The hub OrlenHub in build/release/run-hub/ (its Setup.orl, Transact/ and hub logs kept from run
# to run; the program and its plug-in always the new build's) with the scripted host behind a
# modem on COM1, on a virtual display of its own; WS2 logs on and listens while WS1 sends its
# records, a local program its sale on the named pipe and the store's driver a web order through
# HubPay, then SIGTERM ends the hub. The stations' replies, the host's records and the hub's log
# follow, card numbers with their middle digits masked.
run-hub: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target OrlenHub orlen_hub_sample_plugin \
	  orlen-agencysim orlen-station orlen-hub-setup HubPay zov-zovpay-driver
	mkdir -p build/release/run-hub/registry && chmod 700 build/release/run-hub
	cp build/release/hub/hub/OrlenHub build/release/testing/agencysim/hub/NORTH.PLG \
	  build/release/run-hub/
	build/release/testing/hubstation/orlen-hub-setup build/release/run-hub $(RUN_HUB_PORT)
	@cd build/release/run-hub && umask 077 && export ZOV_REGISTRY_ROOT=$$PWD/registry \
	  ZOV_PIPE_DIR=$$PWD/pipes ZOV_DDE_DIR=$$PWD/dde && \
	  station=../testing/hubstation/orlen-station && rm -f hub.pid hub.out && \
	  shown() { sed -E 's/([0-9]{6})[0-9]{3,9}([0-9]{4})/\1******\2/g' "$$@"; } && \
	  { ../../../testing/with_display.sh ../testing/agencysim/orlen-agencysim \
	      --dial $(RUN_HUB_NUMBER) --record host-record $(RUN_HUB_HOST) -- \
	      sh -c 'echo $$$$ > hub.pid; exec ./OrlenHub' > hub.out 2> hub.err & sim=$$!; \
	    for i in $$(seq 100); do grep -q "<HUB READY>" hub.out 2>/dev/null && break; sleep 0.1; done; \
	    $$station --from 127.0.0.2 --port $(RUN_HUB_PORT) --wait 20000 \
	      'KifaIA000000\tLOGON\tWS2\x1e' > ws2.out 2>&1 & ws2=$$!; \
	    $$station --from 127.0.0.1 --port $(RUN_HUB_PORT) --wait 3000 $(RUN_HUB_WS1) | shown | \
	      sed 's/^/WS1 got: /'; \
	    $$station --pipe --wait 10000 $(RUN_HUB_PIPE) | shown | sed 's/^/pipe got: /'; \
	    ../testing/zovpay_driver/zov-zovpay-driver \
	      register=$$PWD/../hub/components/hubpay/libHubPay.so progid=HubPay.HubPay \
	      SrvrPort=$(RUN_HUB_PORT) SrvrIPName=127.0.0.1 StoreName=M1 \
	      order:_cc_number=4111111111111111 order:_cc_expmonth=12 order:_cc_expyear=2028 \
	      order:_total_total=2500 order:_tax_total=125 order:_shipping_total=0 execute | \
	      grep -e '^execute' -e _payment_auth_code | sed 's/^/HubPay: /'; \
	    wait $$ws2; shown ws2.out | sed 's/^/WS2 got: /'; \
	    [ -s hub.pid ] && kill -TERM $$(cat hub.pid); wait $$sim; status=$$?; \
	    shown host-record 2>/dev/null | sed 's/^/host received: /'; shown hub.err; shown hub.out; \
	    echo "OrlenHub ended with exit status $$status"; exit $$status; }

# The workstation engine's driver (testing/engine_driver) in a program folder holding the sample
# plug-in: the sales are queued, one call on COM1 to the scripted host sends them, a second call
# settles the batch; the host's records of the packets it received follow the driver's lines,
# then the batch-list report and the batches.
run-hub-engine: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target orlen-engine-driver orlen-agencysim
	@# The folder keeps its Setup.orl and batches from run to run, as a workstation's does; the
	@# plug-in is always the new build's.
	mkdir -p build/release/hub-engine-run
	cp testing/agencysim/sample/NORTH.PLG build/release/hub-engine-run/
	@# The host's records hold card numbers: they are owner-only, and shown with the middle
	@# digits of a card number masked.
	cd build/release/hub-engine-run && umask 077 && \
	  driver=../testing/engine_driver/orlen-engine-driver && \
	  host=../testing/agencysim/orlen-agencysim && \
	  shown() { sed -E 's/([0-9]{6})[0-9]{3,9}([0-9]{4})/\1******\2/g; s/^/host received: /' "$$1" 2>/dev/null; } && \
	  $$driver . 7 queue --station $(HUB_ENGINE_STATION) $(HUB_ENGINE_SALES) && \
	  { $$host --record host-record $(HUB_ENGINE_HOST) -- $$driver . 7 process; status=$$?; \
	    shown host-record; [ $$status = 0 ]; } && \
	  { $$host --record settle-record $(HUB_ENGINE_SETTLE_HOST) -- \
	      $$driver . 7 settle --station $(HUB_ENGINE_STATION); status=$$?; \
	    shown settle-record; [ $$status = 0 ]; } && \
	  $$driver . 7 report --station $(HUB_ENGINE_STATION) list && \
	  $$driver . 7 batches

# The workstation client OrlenClient with its plug-in CLIENT.PLG in build/release/run-client/
# (its Setup.orl, transact/ folder and profile kept from run to run) against the hub peer's
# sample rules on a free loopback port, which the profile is pointed at; on the display when
# there is one, else under a virtual display for RUN_CLIENT_SECONDS, ended by SIGTERM as the close
# box ends it. The peer's log follows (in the owner-only folder; shown with the middle digits of
# a card number masked).
RUN_CLIENT_SECONDS ?= 10
run-client: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target OrlenClient orlen_client_plugin orlen-hubpeer \
	  orlen-profile
	mkdir -p build/release/run-client/registry && chmod 700 build/release/run-client
	cp build/release/hub/client/OrlenClient build/release/hub/client/CLIENT.PLG \
	  build/release/hub/client/bitmap117.bmp build/release/run-client/
	@cd build/release/run-client && umask 077 && export ZOV_REGISTRY_ROOT=$$PWD/registry \
	  ZOV_DDE_DIR=$$PWD/dde && \
	  { ../testing/hubpeer/orlen-hubpeer ../../../testing/hubpeer/sample.rules > hubpeer.log 2>&1 & peer=$$!; \
	    trap 'kill $$peer 2>/dev/null; wait $$peer 2>/dev/null' EXIT; \
	    port=; for i in $$(seq 100); do \
	      port=$$(sed -n 's/^port \([0-9]*\)$$/\1/p' hubpeer.log); [ -n "$$port" ] && break; sleep 0.1; \
	    done; \
	    [ -n "$$port" ] || { cat hubpeer.log; echo "make run-client: the hub peer did not start"; exit 1; }; \
	    ../testing/profile/orlen-profile NetworkID port $$port NetworkID IPAddr 127.0.0.1; \
	    if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	      ./OrlenClient; status=$$?; \
	    else \
	      echo "make run-client: no display, so OrlenClient runs under Xvfb for $(RUN_CLIENT_SECONDS) s"; \
	      ZOV_BOXES=stderr ../../../testing/with_display.sh sh -c \
	        './OrlenClient & c=$$!; sleep $(RUN_CLIENT_SECONDS); kill -TERM $$c; wait $$c'; status=$$?; \
	    fi; \
	    sed -E -n '2,$$s/([0-9]{6})[0-9]{3,9}([0-9]{4})/\1******\2/g; 2,$$p' hubpeer.log; \
	    echo "OrlenClient ended with exit status $$status"; exit $$status; }

# Lays the run folders out anew from the sample installation, ending the merchant's day, and
# runs as make run does.
run-clean:
	rm -rf build/release/run build/release/driver-run
	$(MAKE) run

# The store-and-forward server in test mode on build/release/run-forward/ (its registry hives,
# the data source "TessaroDB" on tessaro.db with the transaction tables, its event-log file and
# server files), laid out when missing, so that a later run goes on where the last left off. The
# purchase goes through the client library (testing/yvclnt_driver) to the demonstration store,
# listed in the folder's store list for the started server's port; its account ending "11" is
# approved.
RUN_FORWARD_STORE = Demonstration Store
RUN_FORWARD_PURCHASE ?= YVActivePurchase 25 'StoreName=$(RUN_FORWARD_STORE)' \
  AccountNumber=4111111111111111 ExpirationDate=1228 PurchaseAmount=1234
run-forward: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target Tessaro DBTOOL YVCLNT32 yvclnt_driver regtool \
	  zov-forward-db
	@ZOV_BOXES=stderr PURCHASE="$(RUN_FORWARD_PURCHASE)" \
	  testing/forward_session.sh build/release '$(RUN_FORWARD_STORE)' run-forward \
	  'echo "request: yvclnt_driver $$PURCHASE"; eval "set -- $$PURCHASE"; \
	   ../testing/yvclnt_driver/yvclnt_driver "$$@" | sed "s/^/  /"; \
	   echo "row in YV_TRANSACTION:"; \
	   ../testing/forward_db/zov-forward-db $$PWD rows 1 | sed "s/^/  /"'

# The server as run-forward starts it, on the same folder, kept in the foreground for the user's
# own tills (the demonstration store on the port it names) until Ctrl-C, which stops it as
# SIGTERM does: its batches settled first, the progress shown.
run-forward-server: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target Tessaro DBTOOL YVCLNT32 yvclnt_driver regtool \
	  zov-forward-db
	@testing/forward_session.sh build/release '$(RUN_FORWARD_STORE)' run-forward-server ''

# The teller YVCLIENT against the server as run-forward starts it, on the same folder: the store
# list names the started server for the demonstration store; without a display the program
# cannot open its window, and the target says so instead of starting it.
run-teller: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target Tessaro DBTOOL YVCLNT32 YVCLIENT StoreDesk regtool \
	  zov-forward-db
	@testing/forward_session.sh build/release '$(RUN_FORWARD_STORE)' run-teller \
	  '[ -f ppaddr.ini ] || printf "[TransactionTypes]\r\nPassive Authorization=1\r\nOffline Purchase=1\r\nPassive Reversal=1\r\nReturn=1\r\nActive Purchase=1\r\n[Options]\r\nAutomatic Resize Window=1\r\n" > ppaddr.ini; \
	   if [ -z "$${DISPLAY:-}" ]; then \
	     echo "make run-teller: no display (DISPLAY is not set): YVCLIENT opens a window and cannot start here;"; \
	     echo "  the server stays listed for \"$(RUN_FORWARD_STORE)\" on port $$PORT in run-forward/registry."; \
	   else \
	     echo "YVCLIENT: \"$(RUN_FORWARD_STORE)\" on 127.0.0.1 port $$PORT"; \
	     ../forward/client/teller/YVCLIENT; \
	   fi'

# The merchant service MSGWORKER on build/release/run-gateway/ (laid out when it has no
# database: registry, data source "JltDB" on jlt.db with the service's and the kit's tables and
# the store's merchant M1, an owner-only PIN file), started with "run" and the PIN on its
# standard input, beside the web host (zov-webhost on RUN_GATEWAY_WEB_PORT) with the extensions
# IISNUDGE and IIS2JLT. Its gateway requests go by RUN_GATEWAY_ROAD: "services" (the default)
# through PgwySvc, FrontServ and AcqServ to the acquirer program (testing/gateway_services.sh,
# with the acquirer's data source "AcqServ" on acq.db), "setgateway" to the simulated gateway
# zov-setgateway on RUN_GATEWAY_GW_PORT. For each order of RUN_GATEWAY_PURCHASES (order and
# card), CommerceLink registers it and writes the shopper's wake-up file, and the wallet
# zov-setwallet fetches it through IISNUDGE and pays through IIS2JLT; the outcome and the order's
# rows follow. Then the card numbers are looked for in jlt.db and events.log, openssl reads the
# last AuthReq dumped, and the last approved order is captured (type 10 through
# zov-jlt-request; the type-51 reply and the order's status). The gateway's road ends, then SIGTERM ends the web host
# and MSGWORKER.
RUN_GATEWAY_PORT ?= 54322
RUN_GATEWAY_WEB_PORT ?= 54323
RUN_GATEWAY_GW_PORT ?= 54324
RUN_GATEWAY_ROAD ?= services
RUN_GATEWAY_PURCHASES ?= A17:4111111111111111
RUN_GATEWAY_ORDER ?= MerchantID=M1 Currency=840 Amount=1999 Exponent=2 \
  OrderDesc=T25lIGJvb2s= TerminalID=00000001 \"Language=en \" Brand=Atlas \
  SetSetUrl=http://127.0.0.1:$(RUN_GATEWAY_WEB_PORT)/IIS2JLT?store=M1 \
  SetSuccessUrl=https://shop.example/thanks SetServiceUrl=https://shop.example/service
ifeq ($(RUN_GATEWAY_ROAD),setgateway)
RUN_GATEWAY_TARGETS = zov-setgateway
RUN_GATEWAY_ENV = GATEWAY_PORT=$(RUN_GATEWAY_GW_PORT) \
  GATEWAY='stdbuf -oL $$TOOLS/testing/setgateway/zov-setgateway --port $(RUN_GATEWAY_GW_PORT)'
else ifeq ($(RUN_GATEWAY_ROAD),services)
RUN_GATEWAY_TARGETS = AcqServ FrontServ PgwySvc gwsecret acquirer
RUN_GATEWAY_ENV = SERVICES=1
else
$(if $(filter run-gateway,$(MAKECMDGOALS)),$(error RUN_GATEWAY_ROAD is "services" or "setgateway"))
endif
run-gateway: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target MSGWORKER setkit_install CommerceLink \
	  zov-zovpay-driver regtool zov-webhost IISNUDGE IIS2JLT zov-setwallet zov-jlt-request \
	  $(RUN_GATEWAY_TARGETS)
	@ORDER="$(RUN_GATEWAY_ORDER)" PURCHASES="$(RUN_GATEWAY_PURCHASES)" \
	  WEB_PORT=$(RUN_GATEWAY_WEB_PORT) $(RUN_GATEWAY_ENV) \
	  testing/gateway_session.sh build/release "$(CURDIR)" $(RUN_GATEWAY_PORT) \
	  'eval "set -- $$ORDER"; result=0; \
	   approved=; \
	   for purchase in $$PURCHASES; do \
	     "$(CURDIR)/testing/gateway_purchase.sh" "$${purchase#*:}" "OrderID=$${purchase%%:*}" \
	       "ShopperID=shopper-$${purchase%%:*}" "$$@"; \
	     case $$? in 0) approved=$${purchase%%:*} ;; 2) ;; *) result=1 ;; esac; \
	   done; \
	   for pan in $$(for p in $$PURCHASES; do echo "$${p#*:}"; done | sort -u); do \
	     for file in jlt.db events.log; do \
	       if grep -q "$$pan" "$$file"; then echo "$$file holds $$pan"; result=1; \
	       else echo "$$file does not hold $$pan"; fi; \
	     done; \
	   done; \
	   if openssl asn1parse -inform DER -in authreq.txt > authreq.asn1; then \
	     echo "openssl asn1parse reads authreq.txt whole ($$(wc -c < authreq.txt) bytes, $$(wc -l < authreq.asn1) values)"; \
	   else echo "openssl asn1parse does not read authreq.txt"; result=1; fi; \
	   if [ -n "$$approved" ]; then \
	     "$(CURDIR)/testing/gateway_capture.sh" "$$approved" 1 || result=1; \
	   else echo "no order was approved, so none is captured"; fi; \
	   exit $$result'

# The administrator's AdminDesk against the server as run-forward starts it, on the same folder:
# the server's admin port is AdminDesk's start-up server (written once, so that what the
# administrator changes in Options stays). The admin logon is an account of this machine in the
# server's administrators group (ZOV_ADMIN_GROUP, default "Administrators"); the first attempt
# carries no password, so the connect dialog asks for it on Reconnect. Without a display the
# program cannot open its window, and the target says so instead of starting it.
RUN_ADMIN_KEY = SOFTWARE\\Tessaro\\Tessaro Administrator\\2.5\\Connect On Startup
run-admin: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target Tessaro AdminDesk regtool zov-forward-db
	@testing/forward_session.sh build/release '$(RUN_FORWARD_STORE)' run-admin \
	  'admin=$$(../testing/regtool/regtool get HKLM "SOFTWARE\\Tessaro\\Server\\2.5" AdminPort 2>/dev/null); \
	   case "$$admin" in ""|0|-1) admin=28882;; esac; \
	   if [ -z "$$(../testing/regtool/regtool get HKCU "$(RUN_ADMIN_KEY)" "Server#0" 2>/dev/null)" ]; then \
	     ../testing/regtool/regtool set HKCU "$(RUN_ADMIN_KEY)" ConnectServerCount dword 1 && \
	     ../testing/regtool/regtool set HKCU "$(RUN_ADMIN_KEY)" "Server#0" sz 127.0.0.1 && \
	     ../testing/regtool/regtool set HKCU "$(RUN_ADMIN_KEY)" "Server#0Port" dword $$admin && \
	     ../testing/regtool/regtool set HKCU "$(RUN_ADMIN_KEY)" "Server#0Username" sz "$${USER:-root}" || exit 1; \
	   fi; \
	   if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	     echo "make run-admin: no display (DISPLAY is not set): AdminDesk opens a window and cannot start here;"; \
	     echo "  its start-up server is 127.0.0.1 port $$admin in run-forward/registry."; \
	   else \
	     echo "AdminDesk: start-up server 127.0.0.1 port $$admin"; \
	     ../forward/admin/desk/AdminDesk; \
	   fi'

# The secure-payment libraries end to end in build/release/securelib-run/ (owner-only, kept
# from run to run): the driver prints the MD5 digest of the encryption string given as RUN_ARGS
# (default abc123), fills an entropy pool from this machine, makes a 1,024-bit key pair and signs
# order.txt; the openssl command line then checks the signature with the public key it wrote.
SECURELIB_ARGS = $(if $(filter-out file default,$(origin RUN_ARGS)),$(RUN_ARGS),abc123)
run-securelib: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target securelib-driver
	@mkdir -p build/release/securelib-run && chmod 700 build/release/securelib-run
	cd build/release/securelib-run && ../testing/securelib_driver/securelib-driver $(SECURELIB_ARGS) && \
	  echo "openssl dgst -sha1 -verify securelib.pub.der -keyform DER -signature order.txt.sig order.txt" && \
	  openssl dgst -sha1 -verify securelib.pub.der -keyform DER -signature order.txt.sig order.txt

# The POS server's store management in a temporary installation (a copy of the product data,
# a registry, machine key, event log and SQLite data source of its own, removed afterwards):
# store "s1" added as a development store, listed and shown, staged to production with the
# acquirer dialog answered by POSSERVER_ANSWER, and removed; then store "s2" made through the Add
# Store dialog and its acquirer dialog, answered by POSSERVER_PROMPT, shown and removed.
POSSERVER_ANSWER ?= 202:bin=123456,mid=42,tid=001,002
POSSERVER_PROMPT ?= --answer 203:store=s2,admin=alice,type=development,dsn=mtil_demo,uid=mtil,pwd=secret \
  --answer 205:bin=654321,mid=7,tid=003
run-posserver: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target zov-storekeep-driver storekeep storemgr
	@t=$$(mktemp -d /tmp/zov-posserver-XXXXXX) && trap 'rm -rf "$$t"' EXIT && \
	  export ZOV_REGISTRY_ROOT=$$t/registry ZOV_PROTECT_KEY_FILE=$$t/machine.key \
	    ZOV_EVENTLOG_FILE=$$t/events.log && \
	  cp -r posserver/stores/storekeep/data "$$t/main" && mkdir "$$t/odbc" && \
	  d="build/release/testing/storekeep_driver/zov-storekeep-driver \
	    --library build/release/posserver/stores/storekeep/libstorekeep.so --odbc $$t/odbc" && \
	  ini="$$t/main/ActivationPack/IniFiles" && set -x && \
	  $$d register "$$t/main/" build/release/testing/storemgr/libstoremgr.so && \
	  $$d add s1 alice 1 "$$ini/dev.ini" mtil_demo mtil secret VISA && \
	  $$d list && $$d show s1 && ls "$$t/main/htdocs/termint/s1" && \
	  $$d --answer '$(POSSERVER_ANSWER)' stage s1 "$$ini/firstbank.ini" && $$d show s1 && \
	  $$d remove s1 && $$d list && ! test -e "$$t/main/htdocs/termint/s1" && \
	  ZOV_STOREMGR_USERS='alice&bob&' $$d $(POSSERVER_PROMPT) prompt && $$d show s2 && \
	  $$d remove s2 && $$d list

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOV_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target zov-bench zov-station-bench zov-station-review-bench \
	  zov-forward-bench zov-forward-client-bench zov-dbtool-bench zov-posserver-bench \
	  zov-yvreports-bench zov-client-bench zov-forward-replay-bench zov-setup-bench zov-msgworker-bench \
	  zov-gateway-bench zov-gateway-services-bench zov-sslpay-bench zov-admin-sheet-bench \
	  zov-set-purchase-bench zov-capture-run-bench
	scripts/bench-table --wait build/bench/bench/zov-bench build/bench/bench/zov-station-bench \
	  build/bench/bench/zov-station-review-bench build/bench/bench/zov-forward-bench \
	  build/bench/bench/zov-forward-client-bench build/bench/bench/zov-dbtool-bench \
	  build/bench/bench/zov-posserver-bench \
	  build/bench/bench/zov-yvreports-bench build/bench/bench/zov-client-bench \
	  build/bench/bench/zov-forward-replay-bench build/bench/bench/zov-setup-bench \
	  build/bench/bench/zov-msgworker-bench build/bench/bench/zov-gateway-bench \
	  build/bench/bench/zov-gateway-services-bench build/bench/bench/zov-sslpay-bench \
	  build/bench/bench/zov-admin-sheet-bench build/bench/bench/zov-set-purchase-bench \
	  build/bench/bench/zov-capture-run-bench

# Every target (benchmarks too) in the release build type, as a package is built; warnings are
# errors here as in every build type.
release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOV_BENCH=ON
	cmake --build build/release -j $(JOBS)

# The fuzz targets as libFuzzer programs, built with clang; CI builds them without running them.
fuzz-build: deps
	cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-O1 -g" -DZOV_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target zov_fuzz_targets

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) fuzz/run build/fuzz

clean:
	rm -rf build
