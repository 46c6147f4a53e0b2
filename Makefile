# The README's commands: make test, make run (and make bench).
JOBS ?= $(shell nproc)
# The request texts the driver sends to the sample installation: "I1" with trace level 2, then a
# sale that the simulated processor host (testing/hostsim) approves over COM1.
RUN_ARGS ?= '"I1","-XF"' '"C1","4111111111111111","1227","1.00"'

.PHONY: test run bench deps clean

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

run: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target zov-request-driver zov-hostsim zovdll32_data
	cd build/release/counter/engine/data && rm -f hostsim.line && \
	  { ../../../testing/hostsim/zov-hostsim > hostsim.line & host=$$!; \
	    trap 'kill $$host 2>/dev/null; wait $$host 2>/dev/null; rm -f hostsim.line' EXIT; \
	    while [ ! -s hostsim.line ] && kill -0 $$host 2>/dev/null; do sleep 0.1; done; \
	    ZOV_SERIAL_COM1=$$(cat hostsim.line) \
	      ../../../testing/request_driver/zov-request-driver $(RUN_ARGS); }

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOV_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target zov-bench
	build/bench/bench/zov-bench

clean:
	rm -rf build
