#pragma once
// A plant and the library's data module bound to it, as after the library start and DBSync.
#include "host/data_module.h"
#include "test_plant.h"

#include <memory>

namespace testing_support {

class BoundLibrary {
 public:
  explicit BoundLibrary(bool demo = false, Backend backend = Backend::File) : plant(backend, demo) {
    module = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = module.get();
    module->Database1.attachHandle(plant.session().handle());
  }
  // On a plant that already exists on a server.
  BoundLibrary(const QString& serverAddress, bool demo) : plant(serverAddress, demo) {
    module = std::make_unique<host::TDataModule_Library>();
    host::DataModule_Library = module.get();
    module->Database1.attachHandle(plant.session().handle());
  }
  ~BoundLibrary() {
    host::DataModule_Library = nullptr;
    module.reset();
  }
  TestPlant plant;
  std::unique_ptr<host::TDataModule_Library> module;
};

}  // namespace testing_support
