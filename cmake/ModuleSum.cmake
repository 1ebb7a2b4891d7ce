# The record the programs check before loading the report's module:
# "<bytes> <sha256>\n" in MODULE.sum. Run by the build after each link of
# the module, and by the install after stripping has rewritten it.
file(SIZE "${MODULE}" module_size)
file(SHA256 "${MODULE}" module_digest)
file(WRITE "${MODULE}.sum" "${module_size} ${module_digest}\n")
