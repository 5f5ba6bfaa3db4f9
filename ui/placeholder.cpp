namespace kelvora { void placeholder() {} }
