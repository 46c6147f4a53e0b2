# The README's commands: make test, make run (and make bench).
JOBS ?= $(shell nproc)
# The request texts the driver sends to the sample installation.
RUN_ARGS ?= '"I1"' '"C1","4111111111111111","1227","1.00"'

.PHONY: test run bench release deps clean

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZOV_SANITIZE=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

run: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS) --target zov-request-driver zovdll32_data
	cd build/release/counter/engine/data && ../../../testing/request_driver/zov-request-driver $(RUN_ARGS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOV_BENCH=ON
	cmake --build build/bench -j $(JOBS) --target zov-bench
	build/bench/bench/zov-bench

# Every target (benchmarks too) in the release build type, as a package is built; warnings are
# errors here as in every build type.
release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZOV_BENCH=ON
	cmake --build build/release -j $(JOBS)

clean:
	rm -rf build
