# make run: install what is missing, build, lay out build/demo and start qvdesk there.
# make test: install what is missing, build, run every test.
# make package: the Debian package of the programs, their data and templates (build/*.deb).
BUILD ?= build
JOBS ?= $(shell nproc)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR ?= $(HOME)/.cache/ccache
# Paths relative to the checkout and no working directory in the hash: any clone shares the cache.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps configure build run test bench package clean cfdi-soak sanitize simulate

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/qvinit $(BUILD)/demo
	cd $(BUILD)/demo && QVDESK_HOME=$(CURDIR)/$(BUILD)/demo QV_DATA_DIR=$(CURDIR)/data $(CURDIR)/$(BUILD)/bin/qvdesk

test: build
	@bash scripts/start-services.sh
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target bench_all -j $(JOBS)
	@for b in $$(find $(BUILD)/bench -maxdepth 3 -type f -executable -name 'bench_*'); do echo "== $$b"; $$b; done

# Only the installed programs are built; the package lands in the build folder.
package: configure
	cmake --build $(BUILD) --target qvdesk qvinit skemtool -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

# make cfdi-soak SEEDS=N [SEED=n]: N generated sales per kind of CFDI, each checked
# against the SAT's schema, chain and seal and the filling guide.
SEEDS ?= 1000
cfdi-soak: configure
	cmake --build $(BUILD) --target test_cfdi_generado -j $(JOBS)
	@bash scripts/start-services.sh
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen RC_PARAMS="max_success=$(SEEDS) $(if $(SEED),seed=$(SEED))" \
		tests/facturacion/test_cfdi_generado

# make simulate SEEDS=N STEPS=M [SEED=n] [PROCS=p]: N random shop days of up to M steps
# each, the ledger checked after every step, split over p processes of their own seeds
# (SEED, SEED+1, ...; a failure prints the seed and the steps to replay it).
STEPS ?= 300
PROCS ?= 1
simulate: configure
	cmake --build $(BUILD) --target test_simulation -j $(JOBS)
	@bash scripts/start-services.sh
	cd $(BUILD) && for i in $$(seq 0 $$(($(PROCS) - 1))); do \
		QT_QPA_PLATFORM=offscreen RC_PARAMS="max_success=$$(($(SEEDS) / $(PROCS))) max_size=$(STEPS) verbose_progress=1 seed=$$(($(or $(SEED),$$(date +%s)) + i))" \
		tests/simulation/test_simulation --gtest_filter='ShopSimulation*' > simulate-$$i.log 2>&1 & pids="$$pids $$!"; done; \
		status=0; for p in $$pids; do wait $$p || status=1; done; \
		grep -h -A40 'Falsifiable\|Using configuration' simulate-*.log; exit $$status

# The tests of the readers of outside input (cloud replies, transfer files, workbooks,
# amounts) under AddressSanitizer and UBSan: only their binaries, in a folder of their own.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_TARGETS ?= test_cloud test_inventory test_products test_core
# Leaks are not what this run looks for, and the leak checker fails on the database engine's threads.
SANITIZE_ASAN ?= detect_leaks=0
SANITIZE_TESTS ?= CloudReplies|CloudRequest|OnlineOrders|CloudTransfers|TransferXml|WorkbookLimits|SheetImport|Currency|AmountInWords|CatalogueSearch
sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_WITH_SKEMTOOL=OFF
	ASAN_OPTIONS=$(SANITIZE_ASAN) cmake --build $(SANITIZE_BUILD) --target $(SANITIZE_TARGETS) -j $(JOBS)
	@bash scripts/start-services.sh
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=$(SANITIZE_ASAN) UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		QT_QPA_PLATFORM=offscreen ctest -R '$(SANITIZE_TESTS)' --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
