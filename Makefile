# Bootstrap and everyday commands of the production-output station.
#   make demo   build, create the demo plant if missing, start the simulated scale and label sink,
#               open the station through the ERP host stand-in
#   make demo-postgres  the same with the plant on a private PostgreSQL server
#   make test   build and run every test
#   make bench  build and run the benchmarks
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

# Debian packages the build, the tests, the demo and the benchmarks need.
PACKAGES := build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools \
  libgl-dev libsqlite3-dev libsodium-dev libcups2-dev cups cups-client cups-bsd \
  libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev xvfb xauth sqlite3 \
  poppler-utils postgresql-15 libpq-dev openbox x11-utils x11-apps netpbm python3 \
  libzint-dev libzxing-dev libzbar-dev fonts-dejavu-core

.PHONY: all deps configure build test demo demo-postgres bench clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  SUDO=; [ "$$(id -u)" -eq 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

configure: deps
	@[ -f $(BUILD_DIR)/build.ninja ] || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE manual

demo: build
	./tools/demo.sh $(BUILD_DIR)

# The same demo with the plant on a private PostgreSQL server (removed when the demo ends).
demo-postgres: build
	./tools/demo-postgres.sh $(BUILD_DIR)

bench: build
	./bench/run-all.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
