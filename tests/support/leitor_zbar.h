#pragma once
// The zbar half of leitor_codigos.h (zbar's C++ headers and zxing-cpp's do not mix in one file).
#include "leitor_codigos.h"

#include <QImage>
#include <vector>

namespace test_support {

// Appends the linear codes and QR Codes zbar finds in a grayscale picture.
void lerComZbar(const QImage& cinza, std::vector<CodigoLido>& out);

}  // namespace test_support
