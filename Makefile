# The README's commands: make test, make run (and make bench).
JOBS ?= $(shell nproc)
RUN_ARGS ?= W3

.PHONY: test run bench deps clean

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

run: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target zov-request-driver
	build/release/testing/request_driver/zov-request-driver $(RUN_ARGS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOV_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target zov-bench
	build/bench/bench/zov-bench

clean:
	rm -rf build
