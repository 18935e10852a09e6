// What runs when the library is loaded and unloaded. The library links this unit last, so every
// other unit's static data is initialised before the module creates its objects.
#include "module/U_Transferencia.h"

#include <QPrintPreviewDialog>
#include <dlfcn.h>

namespace {

// The Qt print library comes into the process with the module (hosts seldom load it themselves).
// It stays after the module's unload: a host that loads the module again does not map and
// relocate it anew, and no Qt library goes while the host's application lives.
void mantemBibliotecaImpressao() {
    Dl_info info{};
    if (!dladdr(&QPrintPreviewDialog::staticMetaObject, &info) || !info.dli_fname)
        return;
    if (void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
        dlclose(handle);
}

} // namespace

__attribute__((constructor)) static void carregaBiblioteca() {
    mantemBibliotecaImpressao();
    Modulo::Carregar();
}

__attribute__((destructor)) static void descarregaBiblioteca() { Modulo::Descarregar(); }
